// The menus' focus in a real window, moved by keys and a pad's D-pad sent as
// SDL events: it stays on the topmost open panel, comes back to the button
// that opened it, passes to a swapped-in twin and moves level before diagonal.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT

#include <algorithm>
#include <functional>
#include <set>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/key_bindings.h"
#include "platform/front/front.h"
#include "platform/front/ui/focus.h"
#include "support/fixtures.h"

namespace {

using front::Nav;

class WindowFocus : public testing_support::GameWindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void Open(const char* scene = "1") {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.scene = scene, .seed = 3, .width = GetParam().first, .height = GetParam().second}, e)) << e;
    Frames(5);
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    eng::KeyBindings::Get().ResetToDefaults();
  }
  std::vector<front::Widget> Widgets() { return front::CollectWidgets(game_->world(), win_->width(), win_->height()); }
  std::string FocusName() {
    const eng::Object* f = win_->FocusedButton();
    return f ? f->name() : "(none)";
  }
  bool FocusUnder(const char* panel) {
    for (const eng::Object* o = win_->FocusedButton(); o; o = o->parent())
      if (o->name() == panel) return true;
    return false;
  }
  // Every other step goes by pad, the rest by key.
  void Step(Nav d) {
    static const char* kKeys[] = {"Up", "Down", "Left", "Right"};
    static const front::PadButton kPad[] = {front::PadButton::Up, front::PadButton::Down, front::PadButton::Left,
                                            front::PadButton::Right};
    if (steps_++ % 2) Pad(kPad[static_cast<int>(d)]);
    else Key(kKeys[static_cast<int>(d)]);
  }
  void Key(const char* name) {
    win_->PushKey(name, true);
    win_->PushKey(name, false);
    Frames(2);
  }
  void Pad(front::PadButton b) {
    win_->PushPadButton(b, true);
    win_->PushPadButton(b, false);
    Frames(2);
  }
  struct At {
    front::MenuFocus f;
    std::vector<Nav> path;
  };
  // Breadth first over the four moves from `start` to a button `stop` accepts.
  static bool Search(const std::vector<front::Widget>& ws, const front::MenuFocus& start,
                     const std::function<bool(const eng::Object*)>& stop, At& found) {
    std::vector<At> todo{{start, {}}};
    std::set<const eng::Object*> seen;
    for (size_t i = 0; i < todo.size(); ++i) {
      const front::Widget* at = todo[i].f.Focused(ws);
      if (!at || !seen.insert(at->object).second) continue;
      if (stop(at->object)) {
        found = todo[i];
        return true;
      }
      for (Nav d : {Nav::Up, Nav::Down, Nav::Left, Nav::Right}) {
        At next = todo[i];
        next.f.Move(ws, d);
        next.path.push_back(d);
        todo.push_back(next);
      }
    }
    return false;
  }
  // Moves the window's focus onto the button called `name`: the path is found
  // on a focus of the test's own brought to where the window's is.
  void WalkTo(const std::string& name) {
    if (!shown_) Step(Nav::Down);  // the first move only shows the focus
    shown_ = true;
    auto ws = Widgets();
    front::MenuFocus start;
    start.Move(ws, Nav::Down);
    const eng::Object* now = win_->FocusedButton();
    At here, there;
    ASSERT_TRUE(Search(
        ws, start, [&](const eng::Object* o) { return o == now; }, here))
        << FocusName();
    ASSERT_TRUE(Search(
        ws, here.f, [&](const eng::Object* o) { return o->name() == name; }, there))
        << name << " cannot be reached by moving the focus";
    for (Nav d : there.path) Step(d);
    ASSERT_EQ(FocusName(), name);
  }
  // Opens each button of `openers` in turn by focus and Enter or A.
  void OpenBy(const std::vector<const char*>& openers) {
    for (const char* o : openers) {
      WalkTo(o);
      if (steps_++ % 2) Pad(front::PadButton::A);
      else Key("Return");
      Frames(3);
    }
  }
  bool Active(const char* name) {
    eng::Object* o = game_->world().FindAny(name);
    return o && o->activeInHierarchy();
  }

  testing_support::Xvfb x_;
  int steps_ = 0;
  bool shown_ = false;
};

struct PanelCase {
  const char* what;
  std::vector<const char*> openers;  // pressed by focus in turn; the last opens the panel
  const char* panel;
};

TEST_P(WindowFocus, FocusStaysOnTheTopPanelAndBackReturnsItToTheOpener) {
  const PanelCase cases[] = {
      {"settings", {"Settings Button"}, "Settings Panel"},
      {"keys", {"Settings Button", "Keys Button"}, "Keys Panel"},
      {"language", {"Settings Button", "Language Button"}, "Language Panel"},
      {"quit confirm", {"Quit Button"}, "Quit Panel"},
      {"garage", {"Garage Button"}, "Garage Panel"},
      {"level grid", {"Play", "Parking Modes", "Mode 1"}, "Level Panel"},
      {"level grid's second page", {"Play", "Parking Modes", "Mode 3", "Next Page"}, "Level Page 2"},
  };
  const Nav walk[] = {Nav::Down, Nav::Right, Nav::Down, Nav::Left, Nav::Up,   Nav::Right, Nav::Down,
                      Nav::Down, Nav::Right, Nav::Up,   Nav::Left, Nav::Left, Nav::Down,  Nav::Down};
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    OpenBy(c.openers);
    ASSERT_TRUE(Active(c.panel));
    EXPECT_TRUE(FocusUnder(c.panel)) << "opening left the focus on " << FocusName();
    for (Nav d : walk) {
      Step(d);
      EXPECT_TRUE(FocusUnder(c.panel)) << "a move took the focus behind the panel, to " << FocusName();
    }
    if (steps_++ % 2) Pad(front::PadButton::B);
    else Key("Escape");
    EXPECT_FALSE(Active(c.panel));
    EXPECT_EQ(FocusName(), c.openers.back()) << "closing did not hand the focus back";
    TearDown();
    steps_ = 0;
    shown_ = false;
  }
}

TEST_P(WindowFocus, TheRateCardAndThePausePanelHoldTheFocus) {
  Open();
  game_->world().FindAny("Popup Panel")->SetActive(true);
  Frames(2);
  for (Nav d : {Nav::Down, Nav::Left, Nav::Up, Nav::Right, Nav::Right, Nav::Down, Nav::Up}) {
    Step(d);
    EXPECT_TRUE(FocusUnder("Popup Panel")) << FocusName();
  }
  TearDown();

  Open("0");
  Console("set MainMenu.LevelNo 1");
  Console("pref mode 1");
  Console("scene 2");
  Frames(30 * 4);
  Pad(front::PadButton::Start);
  ASSERT_TRUE(Active("PausePanel"));
  for (Nav d : {Nav::Down, Nav::Right, Nav::Left, Nav::Up, Nav::Down, Nav::Down, Nav::Right}) {
    Step(d);
    EXPECT_TRUE(FocusUnder("PausePanel")) << FocusName();
  }
}

// WATCH on the complete panel is reached by keys and pad; the window then
// draws the playback's world (its REPLAY mark and SKIP) and hands it the
// keys, so Escape or a pad's B skips, and the game's panel comes back.
TEST_P(WindowFocus, WatchIsReachedByFocusAndItsPlaybackSkipsOnBack) {
  Open("0");
  win_->SetDrawing(false);  // the drive to the park needs no pictures
  for (const char* l : {"pref CarSelect 1", "set MainMenu.LevelNo 10", "scene 3", "step", "wait 5.1", "bot", "wait 6"})
    Console(l);
  win_->SetDrawing(true);
  ASSERT_TRUE(Active("CompletePanel"));
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "pad" : "keys");
    WalkTo("Watch");
    if (pad) Pad(front::PadButton::A);
    else Key("Return");
    ASSERT_TRUE(game_->world().stoodIn());
    eng::World& shown = game_->world().shown();
    auto ws = front::CollectWidgets(shown, win_->width(), win_->height());
    auto drawn = [&](const char* name) {
      return std::any_of(ws.begin(), ws.end(), [&](const front::Widget& w) { return w.object->name() == name; });
    };
    EXPECT_TRUE(drawn("ReplayMark") && drawn("Skip"));
    EXPECT_FALSE(drawn("CompletePanel") || drawn("HUD")) << "the playback shows the level's own panels";
    EXPECT_EQ(FocusName(), "Skip") << "the playback's own button holds the focus";
    if (pad) Pad(front::PadButton::B);
    else Key("Escape");
    EXPECT_FALSE(game_->world().stoodIn());
    EXPECT_TRUE(Active("CompletePanel"));
    EXPECT_EQ(FocusName(), "Watch") << "the focus comes back to the button that started the playback";
  }
}

TEST_P(WindowFocus, SettingsSoundHandsTheFocusToItsTwinAndRightGoesLevel) {
  Open();
  OpenBy({"Settings Button"});
  WalkTo("Sound On");
  Key("Return");
  ASSERT_TRUE(Active("Sound Off"));
  EXPECT_EQ(FocusName(), "Sound Off") << "the swapped-in button did not take the focus";
  Key("Right");
  EXPECT_EQ(FocusName(), "Reload Ads") << "Right went to a diagonal neighbour";

  // On the keys page, Down, Right and Enter stay on it.
  OpenBy({"Keys Button"});
  Key("Down");
  Key("Right");
  Key("Return");
  EXPECT_FALSE(Active("Quit Panel"));
  EXPECT_TRUE(Active("Keys Panel"));
}

// Window keys beside the menus': F11 and Alt+Enter switch full screen; Enter
// alone still presses the focused button.
TEST_P(WindowFocus, F11AndAltEnterSwitchFullScreen) {
  Open();
  ASSERT_FALSE(win_->fullscreen());
  Key("F11");
  EXPECT_TRUE(win_->fullscreen());
  Key("F11");
  EXPECT_FALSE(win_->fullscreen());
  win_->PushKey("Left Alt", true);
  Key("Return");
  win_->PushKey("Left Alt", false);
  Frames(2);
  EXPECT_TRUE(win_->fullscreen());
  EXPECT_FALSE(Active("Settings Panel")) << "Alt+Enter also pressed a button";
  WalkTo("Settings Button");
  Key("Return");
  EXPECT_TRUE(win_->fullscreen()) << "Enter alone switched full screen";
  EXPECT_TRUE(Active("Settings Panel"));
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, WindowFocus, ::testing::Values(std::pair{1280, 720}, std::pair{800, 600}),
                         [](const auto& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

}  // namespace
#endif
