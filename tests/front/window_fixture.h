#pragma once
// The window tests' common ground: the game started on a save folder of the
// test's own and drawn in a real window, and the few moves every such test
// makes. Each fixture keeps its own X server (tests/front/xvfb.h), sized as
// it needs, declared after this base so the window closes in TearDown first.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "app/game.h"
#include "platform/front/front.h"
#include "support/fixtures.h"

namespace testing_support {

struct WindowSetup {
  std::string scene = "1";
  uint64_t seed = 7;
  bool seeded = true;
  int width = 1280, height = 720;
  bool gles = false;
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

  TempDir tmp_;
  std::ostringstream out_, err_;
  std::unique_ptr<app::Game> game_;
  std::unique_ptr<front::Window> win_;
};

}  // namespace testing_support
#endif
