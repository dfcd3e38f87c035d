// The rate card over the menu, in a real window: real taps on the dim around
// its box and a pad's moves reach nothing behind it.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/engine/key_bindings.h"
#include "platform/front/front.h"
#include "support/fixtures.h"

namespace {

// Puts the rate card up over the main menu and sends window input at it, to show that the menu
// underneath stays out of reach. Setup finds the card in the world and switches it on itself, so
// the tests do not depend on when the game would show it. The tests then send taps or pad presses,
// run a few frames so the input is handled, and ask the console which menu panels are active.
// Everything runs once for each window size in the list at the end.
class WindowRateCard : public testing_support::GameWindowTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    // A skip during setup also keeps the test body from running, so nothing below touches a window
    // that was not opened.
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.seed = 3, .width = GetParam().first, .height = GetParam().second}, e)) << e;
    Frames(5);
    card_ = game_->world().FindAny("Popup Panel");
    ASSERT_TRUE(card_);
    card_->SetActive(true);
    Frames(2);
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    // The bindings are shared by the whole process and outlast the game closed above.
    eng::KeyBindings::Get().ResetToDefaults();
  }
  front::PixelRect RectOf(const char* name) {
    eng::Object* o = game_->world().FindAny(name);
    EXPECT_TRUE(o) << name;
    return front::WidgetRect(*o, win_->width(), win_->height());
  }
  void Tap(const front::PixelRect& r) {
    win_->PushTap(r.cx(), r.cy());
    Frames(3);
  }

  testing_support::Xvfb x_;
  // Points into the open game's world and is looked up afresh for each test.
  eng::Object* card_ = nullptr;
};

TEST_P(WindowRateCard, TapsAroundTheBoxReachNothingBehindItAndLaterCloses) {
  // The menu's buttons outside the card's box, under its dim.
  for (const char* behind : {"Garage Button", "Store Button", "Settings Button", "Quit Button", "Play"}) {
    // The rect comes from the button's own layout, so the tap lands on its centre at either window
    // size.
    Tap(RectOf(behind));
    EXPECT_EQ(Console("active MainMenu.carSelection"), "0") << behind;
    EXPECT_EQ(Console("active MainMenu.Store_pnl"), "0") << behind;
    EXPECT_EQ(Console("active MainMenu.Setting_pnl"), "0") << behind;
    EXPECT_EQ(Console("active MainMenu.QuitPnl"), "0") << behind;
    EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0") << behind;
    // A tap on the dim must not dismiss the card either, or the next taps would test a bare menu.
    EXPECT_TRUE(card_->activeInHierarchy()) << behind;
  }
  Tap(RectOf("Later"));
  EXPECT_FALSE(card_->activeInHierarchy()) << "the card's own button takes its tap";
  // The same spot did nothing in the loop above, so its working now shows those taps were well
  // aimed.
  Tap(RectOf("Play"));
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "1") << "with the card gone the menu answers again";
}

TEST_P(WindowRateCard, APadsFocusStaysOnTheCard) {
  auto pad = [&](front::PadButton b) {
    win_->PushPadButton(b, true);
    win_->PushPadButton(b, false);
    Frames(2);
  };
  for (front::PadButton b : {front::PadButton::Down, front::PadButton::Down, front::PadButton::Left,
                             front::PadButton::Down, front::PadButton::Right, front::PadButton::Down,
                             front::PadButton::Up, front::PadButton::Up, front::PadButton::Left})
    pad(b);
  pad(front::PadButton::A);
  // Wherever the focus went, A pressed a button of the card or nothing.
  EXPECT_EQ(Console("active MainMenu.carSelection"), "0");
  EXPECT_EQ(Console("active MainMenu.Store_pnl"), "0");
  EXPECT_EQ(Console("active MainMenu.Setting_pnl"), "0");
  EXPECT_EQ(Console("active MainMenu.QuitPnl"), "0");
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, WindowRateCard, ::testing::Values(std::pair{1280, 720}, std::pair{800, 600}),
                         [](const auto& i) {
                           // Gives names such as 1280x720, so a failure tells which window shape
                           // broke.
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

}  // namespace
#endif
