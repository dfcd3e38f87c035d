// Widget layout, taps and the Escape button: pure functions over Rect trees.
#include <gtest/gtest.h>

#include <cmath>

#if PARKING_HAS_FRONT
#include "platform/front/input/input.h"
#include "platform/front/ui/layout.h"
#include "platform/front/ui/widgets.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using front::PixelRect;

// Rects are components (not copyable): cases carry their numbers.
struct R {
  float ax, ay, x, y, w, h;
};
R MakeRect(float ax, float ay, float x, float y, float w, float h) { return {ax, ay, x, y, w, h}; }
void Fill(eng::Rect& rc, const R& r) {
  rc.anchorX = r.ax;
  rc.anchorY = r.ay;
  rc.x = r.x;
  rc.y = r.y;
  rc.w = r.w;
  rc.h = r.h;
}
PixelRect PlaceR(const PixelRect& parent, const R& r, float s) {
  eng::Rect rc;
  Fill(rc, r);
  return front::Place(parent, rc, s);
}

TEST(WindowLayout, AnchorsPlaceTheRectsOwnPointOnTheParents) {
  const PixelRect screen{0, 0, 1280, 720};
  struct Case {
    const char* what;
    R r;
    PixelRect want;
  };
  const Case cases[] = {
      {"centred", MakeRect(0.5f, 0.5f, 0, 0, 200, 100), {540, 310, 200, 100}},
      {"flush top-left", MakeRect(0, 0, 0, 0, 200, 100), {0, 0, 200, 100}},
      {"flush bottom-right", MakeRect(1, 1, 0, 0, 200, 100), {1080, 620, 200, 100}},
      {"moved in from bottom-left", MakeRect(0, 1, 20, -30, 100, 100), {20, 590, 100, 100}},
      {"top edge, centred across", MakeRect(0.5f, 0, 0, 10, 400, 60), {440, 10, 400, 60}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceR(screen, c.r, 1), c.want) << c.what;
}

TEST(WindowLayout, ScalesWithTheScreenHeightAndKeepsCornersAtAnyAspect) {
  // A phone at 19.5:9 (2340 x 1080) and a 16:9 window: sizes follow the
  // height; on 4:3 they follow the width so the canvas stays on the screen.
  // Corner-anchored controls stay in their corners, centred panels centred.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}, std::pair{800, 600}, std::pair{1024, 768}}) {
    float s = front::CanvasScale(w, h);
    EXPECT_FLOAT_EQ(s, w * 9 >= h * 16 ? h / 720.0f : w / 1280.0f) << w << "x" << h;
    EXPECT_LE(1280 * s, w + 1e-3f);
    EXPECT_LE(720 * s, h + 1e-3f);
    PixelRect screen{0, 0, float(w), float(h)};
    PixelRect pedal = PlaceR(screen, MakeRect(1, 1, -40, -40, 120, 200), s);
    EXPECT_NEAR(pedal.x + pedal.w, w - 40 * s, 1e-3) << w << "x" << h;
    EXPECT_NEAR(pedal.y + pedal.h, h - 40 * s, 1e-3);
    EXPECT_NEAR(pedal.h, 200 * s, 1e-3);
    PixelRect panel = PlaceR(screen, MakeRect(0.5f, 0.5f, 0, 0, 600, 400), s);
    EXPECT_NEAR(panel.cx(), w / 2.0f, 1e-3);
    EXPECT_NEAR(panel.cy(), h / 2.0f, 1e-3);
  }
}

// The 3D view keeps the sides of 16:9 on squarer screens (where the canvas is
// fitted by width), and is left alone at 16:9 and wider.
TEST(WindowLayout, TheScreenCameraSeesTheSidesOf16By9OnSquarerScreens) {
  auto halfWidth = [](float fovY, float aspect) { return std::tan(fovY * 3.14159265f / 360) * aspect; };
  const float wide = 1280.0f / 720;
  for (float aspect : {4.0f / 3, 1.0f, 1.5f})
    EXPECT_NEAR(halfWidth(front::ScreenFov(50, aspect), aspect), halfWidth(50, wide), 1e-4) << aspect;
  for (float aspect : {wide, 19.5f / 9, 20.0f / 9}) EXPECT_FLOAT_EQ(front::ScreenFov(50, aspect), 50) << aspect;
}

class WindowWidgets : public ::testing::Test {
 protected:
  testing_support::WorldHarness h;
  eng::World& w = h.world();
  eng::Object& Widget(const char* name, eng::Object* parent, R r) {
    eng::Object& o = w.CreateObject(name, parent);
    Fill(w.AddComponent<eng::Rect>(o), r);
    return o;
  }
  eng::Object& Canvas(const char* name, int order) {
    eng::Object& o = w.CreateObject(name);
    w.AddComponent<eng::Canvas>(o).order = order;
    return o;
  }
};

TEST_F(WindowWidgets, NestedRectsHiddenBranchesAndCanvasOrder) {
  eng::Object& top = Canvas("Top", 5);
  eng::Object& under = Canvas("Under", 0);
  eng::Object& panel = Widget("Panel", &under, MakeRect(0, 0, 100, 50, 400, 300));
  eng::Object& child = Widget("Child", &panel, MakeRect(1, 1, -10, -10, 50, 50));
  eng::Object& hidden = Widget("Hidden", &panel, MakeRect(0.5f, 0.5f, 0, 0, 10, 10));
  hidden.SetActive(false);
  Widget("OnTop", &top, MakeRect(0.5f, 0.5f, 0, 0, 10, 10));

  auto ws = front::CollectWidgets(w, 1280, 720);
  std::vector<std::string> names;
  for (auto& x : ws) names.push_back(x.object->name());
  // The higher-order canvas draws last although it was made first; hidden branches are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Under", "Panel", "Child", "Top", "OnTop"}));
  PixelRect c = ws[2].rect;
  EXPECT_EQ(c, (PixelRect{100 + 400 - 10 - 50, 50 + 300 - 10 - 50, 50, 50}));
  EXPECT_EQ(front::WidgetRect(child, 1280, 720), c);
  // Twice the height: everything doubles.
  EXPECT_EQ(front::WidgetRect(child, 2560, 1440), (PixelRect{880, 580, 100, 100}));
}

TEST_F(WindowWidgets, FingersLandOnTheTopmostTakerAndPicturesOverItBlock) {
  eng::Object& canvas = Canvas("C", 0);
  eng::Object& bo = Widget("Button", &canvas, MakeRect(0.5f, 0.5f, 0, 0, 200, 100));
  auto& b = w.AddComponent<eng::Button>(bo);
  eng::Object& label = Widget("Label", &bo, MakeRect(0.5f, 0.5f, 0, 0, 180, 80));
  w.AddComponent<eng::Text>(label).text = "PLAY";
  eng::Object& icon = Widget("Icon", &bo, MakeRect(0.5f, 0.5f, 0, 0, 40, 40));
  w.AddComponent<eng::Image>(icon);

  auto ws = front::CollectWidgets(w, 1280, 720);
  auto at = [&](float x, float y) -> eng::Object* {
    const front::Widget* t = front::WidgetAt(ws, x, y);
    return t ? t->object : nullptr;
  };
  EXPECT_EQ(at(640, 360), &bo) << "its own label and icon count as the button";
  EXPECT_EQ(at(545, 315), &bo);
  EXPECT_EQ(at(530, 360), nullptr) << "outside";

  // A tap on a button that is not pressable does nothing.
  front::Input in;
  b.pressable = false;
  in.FingerDown(w, ws, 1, 640, 360);
  in.FingerUp(w, ws, 1, 640, 360);
  EXPECT_EQ(b.pressedUntil, 0) << "not pressable";
  b.pressable = true;

  // A popup panel over the button takes the finger.
  eng::Object& popup = Canvas("Popup", 1);
  eng::Object& back = Widget("Backdrop", &popup, MakeRect(0.5f, 0.5f, 0, 0, 1280, 720));
  w.AddComponent<eng::Image>(back).color = {0, 0, 0, 0.6f};
  ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(at(640, 360), &back);
  popup.SetActive(false);
  ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(at(640, 360), &bo);

  // A driving control drawn over part of the button, with no picture of its
  // own: a finger that went down on the button and lifts over the control
  // taps nothing, as the control would have taken it going down there.
  eng::Object& over = Canvas("Over", 2);
  eng::Object& po = Widget("Pedal", &over, MakeRect(0.5f, 0.5f, 60, 0, 80, 100));
  w.AddComponent<eng::ControlButton>(po).role = "throttle";
  ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(at(700, 360), &po);
  in.FingerDown(w, ws, 2, 560, 360);
  in.FingerUp(w, ws, 2, 700, 360);
  EXPECT_EQ(b.pressedUntil, 0) << "released over the control, the button was tapped";
  in.FingerDown(w, ws, 3, 560, 360);
  in.FingerUp(w, ws, 3, 570, 360);
  EXPECT_GT(b.pressedUntil, 0) << "released over the button itself";
}

TEST_F(WindowWidgets, FingersPressDriveControlsAndTapButtonsOnRelease) {
  eng::Object& canvas = Canvas("C", 0);
  eng::Object& po = Widget("Pedal", &canvas, MakeRect(1, 1, 0, 0, 100, 100));
  auto& pedal = w.AddComponent<eng::ControlButton>(po);
  pedal.role = "throttle";
  eng::Object& bo = Widget("Pause", &canvas, MakeRect(0, 0, 0, 0, 100, 100));
  auto& b = w.AddComponent<eng::Button>(bo);

  front::Input in;
  auto ws = front::CollectWidgets(w, 1280, 720);
  // Two fingers at once: one on the pedal, one taps the button.
  in.FingerDown(w, ws, 1, 1230, 670);
  EXPECT_TRUE(pedal.pressed);
  in.FingerDown(w, ws, 2, 50, 50);
  EXPECT_GT(b.pressedUntil, w.time().realtime) << "drawn pressed while held";
  in.FingerUp(w, ws, 2, 55, 52);
  EXPECT_TRUE(pedal.pressed) << "the other finger still holds the pedal";
  EXPECT_EQ(in.fingers(), 1u);
  in.FingerUp(w, ws, 1, 1230, 670);
  EXPECT_FALSE(pedal.pressed);

  // Sliding off the button before release is no tap.
  float before = b.pressedUntil;
  in.FingerDown(w, ws, 3, 50, 50);
  in.FingerMove(w, ws, 3, 400, 400);
  in.FingerUp(w, ws, 3, 400, 400);
  EXPECT_LT(b.pressedUntil, before + 1e5f);
}

// A thumb that lands just beside a small button, on the panel it is on or on
// nothing, taps the nearest one; a driving control, another panel over it or
// a finger further off keep theirs.
TEST_F(WindowWidgets, AFingerJustBesideAButtonTapsIt) {
  eng::Object& canvas = Canvas("C", 0);
  eng::Object& box = Widget("Box", &canvas, MakeRect(0, 0, 100, 100, 400, 300));
  w.AddComponent<eng::Image>(box);
  eng::Object& nextO = Widget("Next", &box, MakeRect(0, 0, 90, 100, 220, 64));  // y 200..264
  auto& next = w.AddComponent<eng::Button>(nextO);
  eng::Object& replayO = Widget("Replay", &box, MakeRect(0, 0, 90, 180, 220, 64));  // y 280..344
  auto& replay = w.AddComponent<eng::Button>(replayO);
  eng::Object& pauseO = Widget("Pause", &canvas, MakeRect(0, 0, 800, 100, 90, 90));  // bare canvas
  auto& pause = w.AddComponent<eng::Button>(pauseO);
  eng::Object& pedalO = Widget("Pedal", &canvas, MakeRect(0, 0, 892, 100, 100, 100));  // 2 right of Pause
  w.AddComponent<eng::ControlButton>(pedalO).role = "throttle";
  eng::Object& popup = Canvas("Popup", 1);
  w.AddComponent<eng::Image>(Widget("Sheet", &popup, MakeRect(0, 0, 0, 500, 1280, 220))).color = {0, 0, 0, 0.6f};
  eng::Object& underO = Widget("Under", &canvas, MakeRect(0, 0, 600, 470, 100, 20));  // y 470..490, sheet from 500
  auto& under = w.AddComponent<eng::Button>(underO);
  const auto ws = front::CollectWidgets(w, 1280, 720);

  struct Case {
    const char* what;
    float x, y;
    eng::Button* pressed;  // nullptr: none
  } cases[] = {
      {"on the box, 8 above Next", 300, 192, &next},
      {"in the gap, nearer Next", 300, 268, &next},
      {"in the gap, nearer Replay", 300, 277, &replay},
      {"on the box, 20 below Replay", 300, 364, nullptr},
      {"on nothing, 6 left of Pause", 794, 150, &pause},
      {"on the pedal, 6 right of Pause", 896, 150, nullptr},
      {"on the sheet over it, 12 below Under", 650, 502, nullptr},
  };
  for (const Case& c : cases) {
    for (eng::Button* b : {&next, &replay, &pause, &under}) b->pressedUntil = 0;
    front::Input in;
    in.FingerDown(w, ws, 1, c.x, c.y);
    in.FingerUp(w, ws, 1, c.x, c.y);
    for (eng::Button* b : {&next, &replay, &pause, &under})
      EXPECT_EQ(b->pressedUntil > 0, b == c.pressed) << c.what << ": " << b->object().name();
  }

  // The reach grows with the screen: 20 px off on a screen twice the size.
  const auto big = front::CollectWidgets(w, 2560, 1440);
  front::Input in;
  in.SetScreen(2560, 1440);
  pause.pressedUntil = 0;
  in.FingerDown(w, big, 1, 1580, 300);
  in.FingerUp(w, big, 1, 1580, 300);
  EXPECT_GT(pause.pressedUntil, 0);
}

// The way back is what the scene data marks: the menu's panels, a level's
// pause button, then the pause panel's resume, each the topmost one showing.
TEST_F(WindowWidgets, EscapeStandsForTheTopmostButtonMarkedBack) {
  auto backOp = [&](int sw, int sh) -> std::string {
    eng::Button* b = front::BackButton(front::CollectWidgets(w, sw, sh));
    return b && b->onClick.op ? b->onClick.op->name : "none";
  };
  h.Run("scene 1");
  EXPECT_EQ(backOp(1280, 720), "none") << "the main menu has no way back";
  h.Run("press MainMenu.Setting_btn");
  EXPECT_EQ(backOp(1280, 720), "SettingBack_btn");
  h.Run("press MainMenu.SettingBack_btn\npress MainMenu.Drive_btn");
  EXPECT_EQ(backOp(1280, 720), "Seriesbackbtn");
  h.Run("set MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6");
  EXPECT_EQ(backOp(1280, 720), "Pause");
  h.Run("press EasyParking.Pause");
  EXPECT_EQ(backOp(1280, 720), "Resume");
}

// The gear lever lights the way the car goes, however that came about: the
// lever's own stops, and R with the knob left on D while the car reverses on
// the reverse flag set from the console; each case starts from drive.
TEST_F(WindowWidgets, TheGearLeverLightsTheWayTheCarGoes) {
  h.Run("pref CarSelect 1\nset MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6");
  const eng::GearSelector* lever = nullptr;
  for (const auto& o : w.objects())
    if (auto* g = o->Get<eng::GearSelector>(); g && o->activeInHierarchy()) lever = g;
  ASSERT_TRUE(lever);
  struct Case {
    const char* what;
    const char* script;
    int lit;  // 0 D, 1 N, 2 R
    float knob;
  };
  const Case cases[] = {
      {"drive", "step", 0, 0},
      {"the lever to N", "call GearSelector.Select 1\nstep 2", 1, 0.5f},
      {"the lever to R", "call GearSelector.Select 2\nstep 2", 2, 1},
      {"reverse from the console", "set GearSelector.reverse true\nstep 2", 2, 0},
  };
  for (const Case& c : cases) {
    h.Run("call GearSelector.Select 0\nset GearSelector.reverse false\nstep 2");
    h.Run(c.script);
    EXPECT_EQ(front::LitGearStop(*lever), c.lit) << c.what;
    EXPECT_FLOAT_EQ(lever->value, c.knob) << c.what;
    EXPECT_EQ(h.Run("get GearSelector.reverse"), c.lit == 2 ? "true\n" : "false\n") << c.what;
  }
}

// A button always takes its tap before the driving controls, a panel takes
// every tap on its area, and what lies under it gets nothing: at 800x600 the
// pause panel's Home sits over the gear selector.
TEST_F(WindowWidgets, TapsGoToWhatIsOnTopAtEveryScreenShape) {
  h.Run("scene 1\nset MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6\npress EasyParking.Pause");
  for (auto [sw, sh] :
       {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 720}, std::pair{1560, 720}, std::pair{1600, 720}}) {
    auto ws = front::CollectWidgets(w, sw, sh);
    eng::Button* home = nullptr;
    for (const front::Widget& wd : ws)
      if (auto* b = wd.object->Get<eng::Button>(); b && b->onClick.op && b->onClick.op->name == "Home" &&
                                                   wd.object->parent() && wd.object->parent()->parent() &&
                                                   wd.object->parent()->parent()->name() == "PausePanel")
        home = b;
    ASSERT_TRUE(home) << sw << "x" << sh << ": no Home on the pause panel";
    PixelRect r = front::WidgetRect(home->object(), sw, sh);
    // Every point of Home lands on Home, whatever driving control is drawn under it.
    for (float fx : {0.1f, 0.5f, 0.9f})
      for (float fy : {0.1f, 0.5f, 0.9f}) {
        const front::Widget* t = front::WidgetAt(ws, r.x + r.w * fx, r.y + r.h * fy);
        ASSERT_TRUE(t) << sw << "x" << sh;
        EXPECT_EQ(t->object, &home->object())
            << sw << "x" << sh << " at " << fx << "," << fy << ": " << t->object->name() << " took the tap";
      }
    // Anywhere on the panel, no driving control under it takes a finger.
    for (const front::Widget& wd : ws) {
      bool control = wd.object->Get<eng::GearSelector>() || wd.object->Get<eng::ControlButton>() ||
                     wd.object->Get<eng::SteeringWheel>() || wd.object->Get<eng::Joystick>();
      if (!control) continue;
      const front::Widget* t = front::WidgetAt(ws, wd.rect.cx(), wd.rect.cy());
      EXPECT_TRUE(t && t->object != wd.object)
          << sw << "x" << sh << ": " << wd.object->name() << " takes taps under the pause panel";
    }
  }
  // The tap itself at 800x600: Home goes home and the gear stays in drive.
  auto ws = front::CollectWidgets(w, 800, 600);
  std::string gear = h.Run("get GearSelector.value");
  const front::Widget* homeW = nullptr;
  for (const front::Widget& wd : ws)
    if (auto* b = wd.object->Get<eng::Button>();
        b && b->onClick.op && b->onClick.op->name == "Home" && front::WidgetAt(ws, wd.rect.cx(), wd.rect.cy()) == &wd)
      homeW = &wd;
  ASSERT_TRUE(homeW);
  front::Input in;
  in.FingerDown(w, ws, 1, homeW->rect.cx(), homeW->rect.cy());
  in.FingerUp(w, ws, 1, homeW->rect.cx(), homeW->rect.cy());
  EXPECT_EQ(h.Run("get GearSelector.value"), gear) << "the gear selector under the panel moved";
  h.Frames(3);
  EXPECT_EQ(h.Run("scene"), "1\n") << "Home did not take the tap";
}

// Settings opened over the menu: no menu button under the panel can be
// pressed through it, and the panel's own buttons take their taps.
TEST_F(WindowWidgets, APanelOverTheMenuTakesEveryTapOnItsArea) {
  h.Run("scene 1\npress MainMenu.Setting_btn");
  eng::Object* panel = w.Find("Settings Panel");
  ASSERT_TRUE(panel);
  for (auto [sw, sh] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1600, 720}}) {
    auto ws = front::CollectWidgets(w, sw, sh);
    PixelRect area = front::WidgetRect(*panel, sw, sh);
    int own = 0;
    for (const front::Widget& wd : ws) {
      auto* b = wd.object->Get<eng::Button>();
      if (!b || !b->enabled() || !area.Contains(wd.rect.cx(), wd.rect.cy())) continue;
      bool inside = false;
      for (const eng::Object* p = wd.object; p && !inside; p = p->parent()) inside = p == panel;
      const front::Widget* t = front::WidgetAt(ws, wd.rect.cx(), wd.rect.cy());
      if (inside) {
        own += t == &wd;
      } else {
        EXPECT_NE(t, &wd) << sw << "x" << sh << ": " << wd.object->name() << " takes taps through the settings panel";
      }
    }
    EXPECT_GT(own, 2) << sw << "x" << sh << ": the panel's own buttons do not take their taps";
  }
}

TEST_F(WindowWidgets, AButtonOverADrivingControlTakesTheFingerAndKeysTurnTheShownWheel) {
  eng::Object& canvas = Canvas("C", 0);
  eng::Object& so = Widget("Wheel", &canvas, MakeRect(0, 1, 0, 0, 300, 300));
  auto& wheel = w.AddComponent<eng::SteeringWheel>(so);
  eng::Object& bo = Widget("Over", &canvas, MakeRect(0, 1, 0, 0, 100, 100));
  auto& b = w.AddComponent<eng::Button>(bo);
  front::Input in;
  auto ws = front::CollectWidgets(w, 1280, 720);
  in.FingerDown(w, ws, 1, 50, 670);
  EXPECT_FALSE(wheel.dragging) << "the wheel took a finger meant for the button over it";
  EXPECT_GT(b.pressedUntil, 0);
  in.FingerUp(w, ws, 1, 50, 670);
  in.FingerDown(w, ws, 2, 250, 450);
  EXPECT_TRUE(wheel.dragging);
  in.FingersCancelled();

  // Held right, the key turns the wheel over frames to full lock; the car steers from the wheel alone.
  in.SetKey(eng::Action::SteerRight, true);
  for (int i = 0; i < 60; ++i) {
    in.Apply(w);
    h.Frames(1);
  }
  EXPECT_FLOAT_EQ(wheel.angle, wheel.maxAngle);
  EXPECT_EQ(eng::InputSlot(w, eng::InputSource::Keyboard).steer, 0) << "the key steers beside the wheel";
  in.SetKey(eng::Action::SteerRight, false);
  for (int i = 0; i < 60; ++i) {
    in.Apply(w);
    h.Frames(1);
  }
  EXPECT_FLOAT_EQ(wheel.angle, 0) << "let go, the wheel comes back to the middle";
  // Without a wheel on screen the keys steer directly.
  so.SetActive(false);
  in.SetKey(eng::Action::SteerLeft, true);
  in.Apply(w);
  EXPECT_EQ(eng::InputSlot(w, eng::InputSource::Keyboard).steer, -1);
}

// A plain opaque panel over the whole screen hides the 3D view, which is then
// not drawn; anything that lets the view show through does not.
TEST_F(WindowWidgets, OnlyAnOpaquePanelOverTheWholeScreenHidesTheView) {
  struct Case {
    const char* what;
    R r;
    eng::Color color;
    float fill;
    const char* picture;  // on the panel
    const char* over;     // a picture drawn over it
    bool hidden;
  };
  const eng::Color dark{0.04f, 0.05f, 0.08f, 1};
  const Case cases[] = {
      {"a loading screen's panel", MakeRect(0.5f, 0.5f, 0, 0, 4000, 3000), dark, 1, "", "", true},
      {"see-through", MakeRect(0.5f, 0.5f, 0, 0, 4000, 3000), {0, 0, 0, 0.6f}, 1, "", "", false},
      {"a picture may have holes", MakeRect(0.5f, 0.5f, 0, 0, 4000, 3000), dark, 1, "splash", "", false},
      {"half filled", MakeRect(0.5f, 0.5f, 0, 0, 4000, 3000), dark, 0.5f, "", "", false},
      {"screen-sized: its round corners show the view", MakeRect(0.5f, 0.5f, 0, 0, 1280, 720), dark, 1, "", "", false},
      {"short of an edge", MakeRect(0, 0.5f, 0, 0, 1200, 3000), dark, 1, "", "", false},
      {"a picture over it (a camera's may be the view)", MakeRect(0.5f, 0.5f, 0, 0, 4000, 3000), dark, 1, "", "minimap",
       false},
  };
  for (const Case& c : cases) {
    eng::Object& canvas = Canvas(c.what, 0);
    eng::Object& panel = Widget("Panel", &canvas, c.r);
    auto& img = w.AddComponent<eng::Image>(panel);
    img.color = c.color;
    img.fill = c.fill;
    img.picture = c.picture;
    w.AddComponent<eng::Text>(Widget("Caption", &panel, MakeRect(0.5f, 0.5f, 0, 0, 400, 60))).text = "LOADING";
    if (*c.over) w.AddComponent<eng::Image>(Widget("Over", &panel, MakeRect(0, 0, 0, 0, 200, 200))).picture = c.over;
    EXPECT_EQ(front::HideTheView(front::CollectWidgets(w, 1280, 720), 1280, 720, 1), c.hidden) << c.what;
    canvas.SetActive(false);
  }

  // The menu's own loading panel, at three shapes of screen; the menu without it shows the view.
  h.Run("scene 1");
  for (auto [sw, sh] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{2340, 1080}}) {
    const float s = front::CanvasScale(sw, sh);
    EXPECT_FALSE(front::HideTheView(front::CollectWidgets(w, sw, sh), sw, sh, s)) << sw << "x" << sh;
  }
  h.Run("call MainMenu.drivingmode");
  for (auto [sw, sh] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{2340, 1080}}) {
    const float s = front::CanvasScale(sw, sh);
    EXPECT_TRUE(front::HideTheView(front::CollectWidgets(w, sw, sh), sw, sh, s)) << sw << "x" << sh;
  }
}

}  // namespace
#endif
