// The widget layer's still widgets drawn from textures: the picture is the
// one the widgets make drawn one by one, on a menu and over a level, with a
// pedal held, a button tapped and another language shown; what changes
// every frame is drawn as it is.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/engine/tuning.h"
#include "platform/front/ui/layout.h"
#include "platform/front/ui/widget_cache.h"
#include "platform/vehicle/vehicle.h"
#include "progress/settings.h"

namespace {

using testing_support::Shot;

// Boxes that overlap, touch, nest or stand apart: their cover has no two
// boxes overlapping and holds exactly the pixels of the union.
TEST(WidgetCover, CoversTheUnionOnceWithoutOverlaps) {
  using front::Box;
  const std::vector<std::vector<Box>> cases = {
      {},
      {{0, 0, 10, 10}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}},                   // overlapping corners
      {{0, 0, 10, 10}, {10, 0, 20, 10}},                  // side by side: one box
      {{0, 0, 30, 30}, {10, 10, 20, 20}},                 // nested
      {{0, 0, 10, 10}, {40, 40, 50, 50}, {0, 5, 50, 6}},  // apart, joined by a bar
      {{3, 3, 3, 9}, {1, 1, 4, 2}},                       // an empty one
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::vector<Box> cover = front::DisjointCover(cases[k]);
    for (size_t i = 0; i < cover.size(); ++i)
      for (size_t j = i + 1; j < cover.size(); ++j) EXPECT_FALSE(cover[i].Overlaps(cover[j])) << "case " << k;
    for (int y = 0; y < 52; ++y)
      for (int x = 0; x < 52; ++x) {
        auto in = [&](const Box& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; };
        ASSERT_EQ(std::any_of(cases[k].begin(), cases[k].end(), in), std::any_of(cover.begin(), cover.end(), in))
            << "case " << k << " pixel " << x << "," << y;
      }
  }
  EXPECT_EQ(front::DisjointCover({{0, 0, 10, 10}, {10, 0, 20, 10}}).size(), 1u);
  EXPECT_EQ(front::DisjointCover({{0, 0, 30, 30}, {10, 10, 20, 20}}).size(), 1u);
}

class WindowWidgetCache : public testing_support::GameWindowTest {
 protected:
  void Start(bool gles = false) {
    if (!xvfb_.ok()) GTEST_SKIP() << xvfb_.error();
    std::string e;
    if (!OpenGame({.scene = "MainMenu", .gles = gles}, e)) {
      if (game_ && gles) GTEST_SKIP() << "no OpenGL ES context here: " << e;
      FAIL() << e;
    }
    Frames(30);
  }
  void TearDown() override {
    front::WidgetLayer() = {};
    GameWindowTest::TearDown();
    eng::Tuning().language = "system";
  }
  // The screen drawn from the textures, then the widgets one by one, at the
  // same moment: no pixel more than a rounding apart.
  void ExpectSamePicture(const std::string& name) {
    Frames(3);  // the still widgets settle into their textures
    front::WidgetLayer().cached = true;
    Shot cached = Screenshot(name + "-cached.png");
    const front::WidgetLayerCounts counts = front::LastWidgetLayer();
    front::WidgetLayer().cached = false;
    Shot plain = Screenshot(name + "-plain.png");
    front::WidgetLayer().cached = true;
    EXPECT_GT(counts.cachedWidgets, 0) << name << ": nothing came from a texture";
    EXPECT_EQ(counts.redrawnLayers, 0) << name << ": a texture drawn again with nothing changed";
    ASSERT_EQ(cached.w, plain.w);
    int worst = 0;
    size_t off = 0;
    for (size_t i = 0; i < cached.rgb.size(); ++i) {
      const int d = std::abs(cached.rgb[i] - plain.rgb[i]);
      worst = std::max(worst, d);
      off += d > 1;
    }
    EXPECT_LE(worst, 3) << name;
    EXPECT_LT(off, cached.rgb.size() / 1000) << name << ": " << off << " channels differ by more than 1";
  }
  const front::Widget* Find(const std::vector<front::Widget>& ws, const std::function<bool(const eng::Object&)>& f) {
    for (const front::Widget& w : ws)
      if (f(*w.object)) return &w;
    return nullptr;
  }

  testing_support::Xvfb xvfb_;
};

TEST_F(WindowWidgetCache, AMenuInTwoLanguagesAndAButtonTapped) {
  Start();
  if (IsSkipped() || HasFatalFailure()) return;
  ExpectSamePicture("menu");
  // A button just tapped looks pressed for a moment: drawn as it is, then
  // from a texture again once it has stayed so; the same picture throughout.
  const auto ws = front::CollectWidgets(game_->world(), win_->width(), win_->height());
  const front::Widget* b = Find(ws, [](const eng::Object& o) {
    auto* b = o.Get<eng::Button>();
    return b && b->enabled() && b->pressable && o.Get<eng::Image>();
  });
  ASSERT_NE(b, nullptr);
  const Shot up = Screenshot("button-up.png");
  b->object->Get<eng::Button>()->pressedUntil = game_->world().time().realtime + 10;
  ExpectSamePicture("button-pressed");
  const Shot down = Screenshot("button-down.png");
  const int x0 = static_cast<int>(b->rect.x), y0 = static_cast<int>(b->rect.y);
  const int x1 = x0 + static_cast<int>(b->rect.w), y1 = y0 + static_cast<int>(b->rect.h);
  const auto m0 = up.Mean(x0, y0, x1, y1), m1 = down.Mean(x0, y0, x1, y1);
  EXPECT_LT(m1[0] + m1[1] + m1[2], m0[0] + m0[1] + m0[2] - 6) << "a pressed button draws darker";
  b->object->Get<eng::Button>()->pressedUntil = 0;
  Console("pref LanguageChoice 3");
  eng::Tuning().language = progress::kLanguages[2];
  Frames(2);
  ExpectSamePicture("menu-translated");
}

// The phone's and the browser's GL draws the textures the same way.
TEST_F(WindowWidgetCache, TheMenuThroughOpenGlEs) {
  Start(true);
  if (IsSkipped() || HasFatalFailure()) return;
  ExpectSamePicture("es-menu");
}

TEST_F(WindowWidgetCache, ALevelsControlsWithAPedalHeld) {
  Start();
  if (IsSkipped() || HasFatalFailure()) return;
  Console("set MainMenu.LevelNo 1");
  Console("pref mode 1");
  Console("scene 2");
  Frames(30 * 7);
  ExpectSamePicture("level");
  const auto ws = front::CollectWidgets(game_->world(), win_->width(), win_->height());
  const front::Widget* pedal = Find(ws, [](const eng::Object& o) {
    auto* c = o.Get<eng::ControlButton>();
    return c && c->enabled() && c->role == "brake";
  });
  ASSERT_NE(pedal, nullptr);
  const Shot up = Screenshot("pedal-up.png");
  win_->PushFinger(5, 0, pedal->rect.cx(), pedal->rect.cy());
  Frames(2);
  ExpectSamePicture("pedal-held");
  const Shot down = Screenshot("pedal-down.png");
  const int x0 = static_cast<int>(pedal->rect.x), y0 = static_cast<int>(pedal->rect.y);
  const auto a = up.Mean(x0, y0, x0 + static_cast<int>(pedal->rect.w), y0 + static_cast<int>(pedal->rect.h));
  const auto b = down.Mean(x0, y0, x0 + static_cast<int>(pedal->rect.w), y0 + static_cast<int>(pedal->rect.h));
  EXPECT_LT(b[0] + b[1] + b[2], a[0] + a[1] + a[2] - 6) << "a held pedal draws darker";
  win_->PushFinger(5, 2, pedal->rect.cx(), pedal->rect.cy());
}

}  // namespace
#endif
