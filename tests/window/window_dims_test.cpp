// The level's full-screen dims as drawn, in a real window at every screen
// shape: each corner of the picture is darker under the pause, fail, ad-break
// and complete panels than it was just before, so no strip is left undimmed.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <array>
#include <string>
#include <vector>

#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/front/front.h"

namespace {

using testing_support::Shot;

class WindowDims : public testing_support::GameWindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.width = GetParam().first, .height = GetParam().second}, e)) << e;
    Console("pref CarSelect 1");
    Console("set MainMenu.LevelNo 1");
    Console("pref mode 1");
    Console("scene 2");
    Frames(30 * 6);  // past the intro, the car out
  }
  // Every corner of `dimmed` darker than the same corner of `before`.
  void ExpectCornersDimmed(const Shot& before, const Shot& dimmed, const char* what) {
    ASSERT_EQ(before.w, dimmed.w);
    ASSERT_EQ(before.h, dimmed.h);
    constexpr int kSide = 6;
    const std::array<std::pair<int, int>, 4> corners = {
        {{0, 0}, {before.w - kSide, 0}, {0, before.h - kSide}, {before.w - kSide, before.h - kSide}}};
    auto brightness = [](const Shot& s, int x, int y) {
      std::array<double, 3> m = s.Mean(x, y, x + kSide, y + kSide);
      return (m[0] + m[1] + m[2]) / 3;
    };
    for (auto [x, y] : corners) {
      const double a = brightness(before, x, y), b = brightness(dimmed, x, y);
      EXPECT_LT(b, a * 0.75 + 2) << what << " at " << before.w << "x" << before.h << ": the corner " << x << "," << y
                                 << " is not dimmed (" << a << " before, " << b << " under the panel)";
    }
  }
  // Stands the car square in the shown bay and parks it there.
  void Park() {
    eng::World& w = game_->world();
    eng::Object* car = w.FindWithTag("Player");
    ASSERT_NE(car, nullptr);
    for (eng::Object* f : w.FindAllWithTag("Finish"))
      if (f->Get<eng::GroundMarking>()) {
        car->SetPosition(f->position() + eng::Vec3{0, 0.5f, 0});
        car->SetRotation(f->rotation());
        break;
      }
    Console("contact enter Finish");
  }
  testing_support::Xvfb x_{1600, 768};
};

TEST_P(WindowDims, PauseAndFailPanelsDimEveryCorner) {
  const Shot play = Screenshot("play.png");
  Console("press EasyParking.Pause");
  Frames(3);
  ExpectCornersDimmed(play, Screenshot("paused.png"), "the pause panel");
  Console("press EasyParking.Resume");
  Frames(3);
  const Shot again = Screenshot("again.png");
  Console("contact begin Hurdle");
  Console("contact begin Hurdle");
  Console("contact begin Hurdle");
  Frames(3);
  ExpectCornersDimmed(again, Screenshot("failed.png"), "the fail panel");
}

TEST_P(WindowDims, AdBreakAndCompletePanelsDimEveryCorner) {
  Console("pref adscount 4");  // this park is the one with the ad break
  const Shot play = Screenshot("play.png");
  Park();
  Frames(3);
  ExpectCornersDimmed(play, Screenshot("adbreak.png"), "the ad-break pop-up");
  Console("press Continue");
  Frames(30 * 4);  // the camera on the car, "PARKED!" up, the panel not yet
  const Shot parked = Screenshot("parked.png");
  Frames(30);
  ExpectCornersDimmed(parked, Screenshot("complete.png"), "the complete panel");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowDims,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 720},
                                           std::pair{1560, 720}, std::pair{1600, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
#endif
