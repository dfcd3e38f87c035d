// Menus without a touch screen, in a real window: a pad's D-pad, A and B (and
// the keyboard's arrows, Enter and Escape) sent as SDL events walk the menu;
// toasts from the notice channel show over everything; the ES context.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/key_bindings.h"
#include "platform/engine/notices.h"
#include "platform/front/front.h"
#include "platform/front/gl/context.h"
#include "platform/front/ui/focus.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

class WindowMenus : public testing_support::GameWindowTest {
 protected:
  void Open(bool gles = false) {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.seed = 3, .gles = gles}, e)) << e;
    Frames(5);
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    eng::KeyBindings::Get().ResetToDefaults();  // process-wide: the next test starts from the defaults
  }
  std::vector<front::Widget> Widgets() { return front::CollectWidgets(game_->world(), win_->width(), win_->height()); }
  // The moves from the first focus to the button bound to `op`, found on the
  // menu's own layout (breadth first over the four directions).
  std::vector<front::Nav> PathTo(const std::string& op) {
    auto ws = Widgets();
    struct Step {
      front::MenuFocus f;
      std::vector<front::Nav> path;
    };
    front::MenuFocus start;
    start.Move(ws, front::Nav::Down);  // the first move only shows the focus
    std::vector<Step> todo{{start, {front::Nav::Down}}};
    std::set<const eng::Object*> seen;
    for (size_t i = 0; i < todo.size(); ++i) {
      const front::Widget* at = todo[i].f.Focused(ws);
      if (!at || !seen.insert(at->object).second) continue;
      auto* b = at->object->Get<eng::Button>();
      if (b->onClick.op && b->onClick.op->name == op) return todo[i].path;
      for (front::Nav d : {front::Nav::Up, front::Nav::Down, front::Nav::Left, front::Nav::Right}) {
        Step next = todo[i];
        next.f.Move(ws, d);
        next.path.push_back(d);
        todo.push_back(next);
      }
    }
    return {};
  }

  testing_support::Xvfb x_;
};

TEST_F(WindowMenus, APadWalksToTheDriveButtonPressesItAndBGoesBack) {
  Open();
  auto path = PathTo("Drive_btn");
  ASSERT_FALSE(path.empty()) << "the drive button cannot be reached by moving the focus";
  auto pad = [&](front::PadButton b) {
    win_->PushPadButton(b, true);
    win_->PushPadButton(b, false);
    Frames(2);
  };
  for (front::Nav d : path)
    pad(d == front::Nav::Up     ? front::PadButton::Up
        : d == front::Nav::Down ? front::PadButton::Down
        : d == front::Nav::Left ? front::PadButton::Left
                                : front::PadButton::Right);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0") << "moving the focus pressed something";
  pad(front::PadButton::A);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "1") << "A did not press the focused drive button";
  pad(front::PadButton::B);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0") << "B did not go back";
  EXPECT_EQ(Console("active MainMenu.MenuPnl"), "1");
}

TEST_F(WindowMenus, ArrowsEnterAndEscapeDoTheSameAndAToastShowsOverEverything) {
  Open();
  auto path = PathTo("Setting_btn");
  ASSERT_FALSE(path.empty());
  auto key = [&](const char* name) {
    win_->PushKey(name, true);
    win_->PushKey(name, false);
    Frames(2);
  };
  for (front::Nav d : path)
    key(d == front::Nav::Up ? "Up" : d == front::Nav::Down ? "Down" : d == front::Nav::Left ? "Left" : "Right");
  key("Return");
  EXPECT_EQ(Console("active MainMenu.Setting_pnl"), "1");
  key("Escape");
  EXPECT_EQ(Console("active MainMenu.Setting_pnl"), "0");

  // The toast sits low in the middle; what the menu draws there does not move.
  auto band = [&](const std::string& name) {
    testing_support::Shot s = Screenshot(name);
    std::vector<unsigned char> out;
    for (int y = s.h * 3 / 4; y < s.h * 9 / 10; ++y) out.insert(out.end(), s.at(s.w / 4, y), s.at(s.w * 3 / 4, y));
    return out;
  };
  auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i += 3)
      d += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
    return a.empty() ? 0.0 : double(d) / (a.size() / 3);
  };
  auto before = band("before.png");
  eng::Notices::Get().Post("Progress could not be saved");
  Frames(2);
  auto shown = band("toast.png");
  double withToast = differing(before, shown);
  EXPECT_GT(withToast, 0.05) << "the notice did not show";
  Frames(30 * 5);
  // The turntable's edge moves a little in the band; the toast is far more.
  EXPECT_LT(differing(before, band("later.png")), withToast / 4) << "the toast stayed after its time";
}

// A key the player bound drives; the key it replaced no longer does.
TEST_F(WindowMenus, AReboundDrivingKeyReachesTheCarsControls) {
  Open();
  auto& keys = eng::KeyBindings::Get();
  ASSERT_TRUE(keys.Bind(eng::DriveAction::Throttle, 1, "I"));
  auto throttle = [&](const char* key) {
    win_->PushKey(key, true);
    Frames(2);
    float t = eng::InputSlot(game_->world(), eng::InputSource::Keyboard).throttle;
    win_->PushKey(key, false);
    Frames(2);
    return t;
  };
  EXPECT_EQ(throttle("I"), 1);
  EXPECT_EQ(throttle("W"), 0);
  keys.ResetToDefaults();
  EXPECT_EQ(throttle("W"), 1);
  EXPECT_EQ(eng::InputSlot(game_->world(), eng::InputSource::Keyboard).throttle, 0) << "released, it lets go";
}

TEST_F(WindowMenus, GlesDrawsThroughAnOpenGlEsContext) {
  Open(true);
  EXPECT_TRUE(front::LiveGl().es);
  EXPECT_NE(front::LiveGl().version.find("OpenGL ES"), std::string::npos) << front::LiveGl().version;
  std::string shot = tmp_.File("es.png");
  Console("screenshot " + shot);
  EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

}  // namespace
#endif
