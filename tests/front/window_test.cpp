// The game in a real window on a private X server: splash to menu, a tap on
// the drive button, a level with the car in view, screenshots checked.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/game.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/front/front.h"
#include "platform/front/renderer.h"
#include "support/fixtures.h"

namespace {

// Drives the game through its window and judges it by the pixels of its own screenshots. Tests on
// the fixture call Start first, which builds the game and then a window over that game's world and
// console. They then advance frames, send console commands or a tap, and load the saved PNGs back.
// To show that something is drawn, a test hides it and measures the share of pixels that change
// between two shots. The last test opens no window: it runs the game through RunParking and checks
// its exit status and error text.
struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// Members are destroyed in reverse order of declaration, so the X server, declared first, outlives
// the window and the game.
class WindowGame : public ::testing::Test {
 protected:
  void Start(const std::string& scene) {
    if (!xvfb_.ok()) GTEST_SKIP() << xvfb_.error();
    // Registry statics outlive a single Game, so they are reset before it is built as well as in
    // TearDown; a test must not start from what another left behind.
    app::GameRegistry().ResetStatics();
    app::Options o;
    o.dataDir = tmp_.path() + "/save";
    o.mute = true;
    o.scene = scene;
    o.seed = 7;
    o.seedGiven = true;
    game_ = std::make_unique<app::Game>(o, out_, err_);
    std::string e;
    ASSERT_TRUE(game_->Init(e)) << e;
    front::WindowOptions wo;
    wo.vsync = false;
    wo.audio = false;
    wo.mute = true;
    win_ = front::Window::Open(game_->world(), game_->console(), wo, e);
    ASSERT_TRUE(win_) << e;
    // The tests pass 1280 and 720 as literals to WidgetRect and DiffShare, so a window of another
    // size would make their rects wrong.
    ASSERT_EQ(win_->width(), 1280);
    ASSERT_EQ(win_->height(), 720);
    // With a fixed step, frame counts stand for game time whatever the machine's speed: 30 frames
    // are one second.
    win_->SetFixedFrameTime(1.0f / 30);
  }
  // The window goes first because it was opened on the game's world and console; the statics are
  // reset once no game is left.
  void TearDown() override {
    win_.reset();
    game_.reset();
    app::GameRegistry().ResetStatics();
  }
  // Tests the condition before each frame and once more after the last, so a condition met by
  // frame number max still counts, and a max of 0 only tests.
  bool FramesUntil(const std::function<bool()>& done, int max) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      win_->Frame();
    }
    return done();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) win_->Frame();
  }
  std::string Console(const std::string& line) {
    std::string out, err;
    EXPECT_TRUE(game_->console().Run(line, out, err)) << line << ": " << err;
    return out;
  }
  Shot Screenshot(const std::string& name) {
    std::string file = tmp_.File(name);
    Console("screenshot " + file);  // the console's own command, as a script would
    // PARKING_SHOTS_DIR keeps the pictures for a look by eye.
    if (const char* keep = std::getenv("PARKING_SHOTS_DIR"))
      std::filesystem::copy_file(file, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    Shot s;
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &s.w, &s.h, &n, 3);
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value. After a failed load rgb stays empty.
    EXPECT_TRUE(px) << file;
    if (px) {
      s.rgb.assign(px, px + size_t(s.w) * s.h * 3);
      stbi_image_free(px);
    }
    return s;
  }
  static void ExpectNotBlank(const Shot& s) {
    ASSERT_GT(s.w, 0);
    std::set<uint32_t> colours;
    // Sampling every 7th pixel both ways reads 183 x 103 = 18849 points of a 1280x720 shot, enough
    // to count colours cheaply.
    for (int y = 0; y < s.h; y += 7)
      for (int x = 0; x < s.w; x += 7) {
        const unsigned char* p = s.at(x, y);
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 40u) << "the picture is (nearly) one colour";
  }
  // Pixels that differ noticeably between two shots, inside and outside a rect.
  static std::pair<double, double> DiffShare(const Shot& a, const Shot& b, const front::PixelRect& r) {
    // Both shots are walked by a's size, so b must be at least as large. Each share runs from 0 to
    // 1, and a side with no pixels gives 0 instead of dividing by zero.
    size_t in = 0, inN = 0, out = 0, outN = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const unsigned char *p = a.at(x, y), *q = b.at(x, y);
        // The three channel differences are summed: 8 in each makes 24 and is ignored, 9, 8 and 8
        // make 25 and count.
        bool d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        // A pixel belongs to the side its centre falls on, hence the half added to each
        // coordinate.
        if (r.Contains(x + 0.5f, y + 0.5f)) { ++inN; in += d; } else { ++outN; out += d; }
      }
    return {inN ? double(in) / inN : 0, outN ? double(out) / outN : 0};
  }
  // Finds a button by the operation its click runs, not by object name, and skips those hidden or
  // not pressable. The first match wins; null when there is none.
  eng::Button* ButtonFor(const std::string& op) {
    auto& w = game_->world();
    for (eng::Component* c : w.InstancesOf(*w.registry().Find<eng::Button>())) {
      auto* b = static_cast<eng::Button*>(c);
      if (b->onClick.op && b->onClick.op->name == op && b->object().activeInHierarchy() && b->pressable) return b;
    }
    return nullptr;
  }

  testing_support::Xvfb xvfb_;
  testing_support::TempDir tmp_;
  std::ostringstream out_, err_;
  std::unique_ptr<app::Game> game_;
  std::unique_ptr<front::Window> win_;
};

TEST_F(WindowGame, SplashLeadsToTheMenuWhoseButtonsAreWhereTheirWidgetsSayAndDriveOpensTheSeries) {
  Start("0");
  auto& w = game_->world();
  // Allows up to 60 seconds of game time, 1800 frames.
  ASSERT_TRUE(FramesUntil([&] { return w.activeScene() == 1; }, 30 * 60)) << "the splash never loaded the menu";
  Frames(10);
  Shot menu = Screenshot("menu.png");
  ExpectNotBlank(menu);

  eng::Button* drive = ButtonFor("Drive_btn");
  ASSERT_TRUE(drive) << "no visible drive button on the menu";
  front::PixelRect r = front::WidgetRect(drive->object(), 1280, 720);
  ASSERT_TRUE(r.w > 10 && r.h > 10 && r.x >= 0 && r.y >= 0 && r.x + r.w <= 1280 && r.y + r.h <= 720) << "off screen";
  // Hidden, the button's pixels change and nothing else does: it is drawn where its Rect says.
  drive->object().SetActive(false);
  Shot without = Screenshot("menu-without-drive.png");
  drive->object().SetActive(true);
  auto [inside, outside] = DiffShare(menu, without, r);
  EXPECT_GT(inside, 0.3) << "the drive button is not drawn inside its rect";
  EXPECT_LT(outside, 0.01) << "hiding the drive button changed pixels outside its rect";

  // The panel must be closed beforehand, or finding it open later would prove nothing about the
  // tap.
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0");
  win_->PushTap(r.cx(), r.cy());
  Frames(3);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "1") << "a tap on the drive button did not open the series panel";
  EXPECT_EQ(Console("active MainMenu.MenuPnl"), "0");
  ExpectNotBlank(Screenshot("series.png"));
}

TEST_F(WindowGame, ALevelShowsTheCarAndTheControls) {
  Start("1");
  Console("set MainMenu.LevelNo 1");
  Console("pref mode 1");
  Console("scene 2");
  auto& w = game_->world();
  // Past any intro camera, until the player's car is out.
  ASSERT_TRUE(FramesUntil([&] { return w.FindWithTag("Player") != nullptr; }, 30 * 8)) << "no car in the level";
  Frames(30 * 6);
  // The tag may sit on a part as well as on the car, so the climb goes on while the parent is
  // tagged too; hiding then starts from the topmost tagged object.
  eng::Object* car = w.FindWithTag("Player");
  ASSERT_TRUE(car);
  while (car->parent() && car->parent()->CompareTag("Player")) car = car->parent();
  Shot level = Screenshot("level.png");
  ExpectNotBlank(level);

  // The car drawn: switching its renderers off changes a good part of the view.
  std::vector<eng::Component*> shown;
  // Walks the whole subtree and records only renderers that were enabled, so restoring them does
  // not switch on any that were already off.
  std::function<void(eng::Object&)> hide = [&](eng::Object& o) {
    for (auto& c : o.components())
      if (dynamic_cast<eng::MeshRenderer*>(c.get()) && c->enabled()) { c->SetEnabled(false); shown.push_back(c.get()); }
    for (eng::Object* k : o.children()) hide(*k);
  };
  hide(*car);
  ASSERT_FALSE(shown.empty()) << "the car has nothing to draw";
  Shot noCar = Screenshot("level-without-car.png");
  for (auto* c : shown) c->SetEnabled(true);
  // The rect covers the whole picture, so the first share is that of all pixels; 0.005 of 1280x720
  // is about 4600 pixels.
  auto [all, unused] = DiffShare(level, noCar, {0, 0, 1280, 720});
  (void)unused;
  EXPECT_GT(all, 0.005) << "the car is not in view";
}

TEST_F(WindowGame, ShadersAlsoCompileAsGlslEs300) {
  Start("1");
  bool supported = false;
  std::string err;
  EXPECT_TRUE(front::Renderer::CompileAll(front::GlslTarget::Desktop330, supported, err)) << err;
  // This call sets supported afresh, and it is read before ok so that a driver without the dialect
  // skips the test instead of failing it.
  bool ok = front::Renderer::CompileAll(front::GlslTarget::Es300, supported, err);
  if (!supported) GTEST_SKIP() << "this GL takes no GLSL ES 3.00";
  EXPECT_TRUE(ok) << err;
}

TEST(WindowCommandLine, WithoutADisplayTheGameSaysSoNamesHeadlessAndExits2) {
  // Copied into a string because unsetenv may invalidate the pointer getenv returned, and the
  // value is needed to restore the variable for later tests.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing_support::TempDir tmp;
  auto r = testing_support::RunParking({"--data-dir", tmp.path(), "--windowed", "--mute"});
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  // One newline means the message is a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
#endif
