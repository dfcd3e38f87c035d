#pragma once
// The window tests' common ground: the game started on a save folder of the
// test's own and drawn in a real window, and the few moves every such test
// makes. Each fixture keeps its own X server (tests/front/xvfb.h), sized as
// it needs, declared after this base so the window closes in TearDown first.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <stb/stb_image.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/front/front.h"
#include "support/fixtures.h"

namespace testing_support {

// A saved screenshot's pixels, RGB, row 0 at the top.
struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
  // Mean colour over a box of pixels.
  std::array<double, 3> Mean(int x0, int y0, int x1, int y1) const {
    std::array<double, 3> m{};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) m[c] += at(x, y)[c];
    for (double& v : m) v /= double(x1 - x0) * (y1 - y0);
    return m;
  }
  // Colours seen on a grid every `step` pixels.
  size_t Colours(int step = 5) const {
    std::set<uint32_t> seen;
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step) seen.insert(at(x, y)[0] << 16 | at(x, y)[1] << 8 | at(x, y)[2]);
    return seen.size();
  }
};

// Reads a PNG the game saved; empty (w 0) when it cannot.
inline Shot LoadShot(const std::string& file) {
  Shot s;
  int n = 0;
  unsigned char* px = stbi_load(file.c_str(), &s.w, &s.h, &n, 3);
  if (!px) return {};
  s.rgb.assign(px, px + size_t(s.w) * s.h * 3);
  stbi_image_free(px);
  return s;
}

struct WindowSetup {
  std::string scene = "1";
  uint64_t seed = 7;
  bool seeded = true;
  int width = 1280, height = 720;
  bool gles = false;
  bool systemLanguage = false;  // as the game's own window: "system" follows the locale
};

class GameWindowTest : public ::testing::Test {
 protected:
  // Starts the game and opens its window at a fixed 1/30 s frame. False with
  // the reason; `game_` is set when only the window failed.
  bool OpenGame(const WindowSetup& s, std::string& error) {
    app::GameRegistry().ResetStatics();
    app::Options o;
    o.dataDir = tmp_.File("save");
    o.mute = true;
    o.scene = s.scene;
    o.seed = s.seed;
    o.seedGiven = s.seeded;
    game_ = std::make_unique<app::Game>(o, out_, err_);
    if (!game_->Init(error)) {
      game_.reset();
      return false;
    }
    front::WindowOptions wo;
    wo.width = s.width;
    wo.height = s.height;
    wo.vsync = false;
    wo.audio = false;
    wo.mute = true;
    wo.gles = s.gles;
    wo.systemLanguage = s.systemLanguage;
    win_ = front::Window::Open(game_->world(), game_->console(), wo, error);
    if (!win_) return false;
    win_->SetFixedFrameTime(1.0f / 30);
    return true;
  }
  void TearDown() override {
    win_.reset();
    game_.reset();
    app::GameRegistry().ResetStatics();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) win_->Frame();
  }
  std::string Console(const std::string& line) {
    std::string out, err;
    EXPECT_TRUE(game_->console().Run(line, out, err)) << line << ": " << err;
    return out;
  }
  // The console's own `screenshot`, as a script would take it, read back.
  // PARKING_SHOTS_DIR keeps the pictures for a look by eye.
  Shot Screenshot(const std::string& name) {
    std::string file = tmp_.File(name);
    Console("screenshot " + file);
    if (const char* keep = std::getenv("PARKING_SHOTS_DIR"))
      std::filesystem::copy_file(file, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    Shot s = LoadShot(file);
    EXPECT_GT(s.w, 0) << file;
    return s;
  }

  TempDir tmp_;
  std::ostringstream out_, err_;
  std::unique_ptr<app::Game> game_;
  std::unique_ptr<front::Window> win_;
};

}  // namespace testing_support
#endif
