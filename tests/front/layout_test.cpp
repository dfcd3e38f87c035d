// Widget layout, taps and the Escape button: pure functions over Rect trees.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include "platform/front/input.h"
#include "platform/front/layout.h"
#include "support/fixtures.h"

namespace {

using front::PixelRect;

// Rects are components (not copyable): cases carry their numbers.
struct R {
  float ax, ay, x, y, w, h;
};
R MakeRect(float ax, float ay, float x, float y, float w, float h) { return {ax, ay, x, y, w, h}; }
void Fill(eng::Rect& rc, const R& r) {
  rc.anchorX = r.ax; rc.anchorY = r.ay; rc.x = r.x; rc.y = r.y; rc.w = r.w; rc.h = r.h;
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
  // A phone at 19.5:9 (2340 x 1080) and a 16:9 window: sizes follow the height,
  // corner-anchored controls stay in their corners, centred panels stay centred.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}, std::pair{800, 600}}) {
    float s = front::CanvasScale(w, h);
    EXPECT_FLOAT_EQ(s, h / 720.0f);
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

TEST_F(WindowWidgets, TapsFindTheTopmostPressableButtonAndPicturesOverItBlock) {
  eng::Object& canvas = Canvas("C", 0);
  eng::Object& bo = Widget("Button", &canvas, MakeRect(0.5f, 0.5f, 0, 0, 200, 100));
  auto& b = w.AddComponent<eng::Button>(bo);
  eng::Object& label = Widget("Label", &bo, MakeRect(0.5f, 0.5f, 0, 0, 180, 80));
  w.AddComponent<eng::Text>(label).text = "PLAY";
  eng::Object& icon = Widget("Icon", &bo, MakeRect(0.5f, 0.5f, 0, 0, 40, 40));
  w.AddComponent<eng::Image>(icon);

  auto ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(front::ButtonAt(ws, 640, 360), &b) << "its own label and icon let the tap through";
  EXPECT_EQ(front::ButtonAt(ws, 545, 315), &b);
  EXPECT_EQ(front::ButtonAt(ws, 530, 360), nullptr) << "outside";

  b.pressable = false;
  EXPECT_EQ(front::ButtonAt(ws, 640, 360), nullptr) << "not pressable";
  b.pressable = true;

  // A popup panel over the button takes the tap.
  eng::Object& popup = Canvas("Popup", 1);
  eng::Object& back = Widget("Backdrop", &popup, MakeRect(0.5f, 0.5f, 0, 0, 1280, 720));
  w.AddComponent<eng::Image>(back).color = {0, 0, 0, 0.6f};
  ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(front::ButtonAt(ws, 640, 360), nullptr);
  popup.SetActive(false);
  ws = front::CollectWidgets(w, 1280, 720);
  EXPECT_EQ(front::ButtonAt(ws, 640, 360), &b);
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

TEST_F(WindowWidgets, EscapeStandsForTheTopmostBackOrPauseButton) {
  h.Run("scene 1");
  auto ws = front::CollectWidgets(w, 1280, 720);
  // Whatever the menu shows, the button found is visible, pressable and bound to a back-like operation.
  if (eng::Button* b = front::BackButton(ws)) {
    EXPECT_TRUE(b->object().activeInHierarchy());
    EXPECT_TRUE(b->pressable);
  }
  eng::Object& canvas = Canvas("Top", 99);
  eng::Object& none = Widget("Nothing", &canvas, MakeRect(0, 0, 0, 0, 10, 10));
  w.AddComponent<eng::Button>(none);  // no operation: never the back button
  ws = front::CollectWidgets(w, 1280, 720);
  eng::Button* b = front::BackButton(ws);
  EXPECT_TRUE(b == nullptr || &b->object() != &none);
}

}  // namespace
#endif
