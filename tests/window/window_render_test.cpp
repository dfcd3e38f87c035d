// The 3D view in a real window: the assist mirror is the right way up, and
// the same renderer draws the menu and a level through OpenGL ES 3.0.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/front/front.h"
#include "platform/front/render/renderer.h"
#include "platform/front/ui/layout.h"
#include "support/fixtures.h"

namespace {

using testing_support::Shot;

class WindowRender : public testing_support::GameWindowTest {
 protected:
  void Start(const std::string& scene, bool gles) {
    if (!xvfb_.ok()) GTEST_SKIP() << xvfb_.error();
    std::string e;
    if (OpenGame({.scene = scene, .gles = gles}, e)) return;
    if (game_ && gles) GTEST_SKIP() << "no OpenGL ES context here: " << e;
    FAIL() << e;
  }
  void Run(const std::string& line) {
    std::string out, err;
    ASSERT_TRUE(game_->console().Run(line, out, err)) << line << ": " << err;
  }
  bool FramesUntil(const std::function<bool()>& done, int max) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      win_->Frame();
    }
    return done();
  }
  // Into level 1 of Easy Parking, past its intro, with the car out.
  void IntoALevel() {
    Run("set MainMenu.LevelNo 1");
    Run("pref mode 1");
    Run("scene 2");
    ASSERT_TRUE(FramesUntil([&] { return game_->world().FindWithTag("Player") != nullptr; }, 30 * 8)) << "no car";
    for (int i = 0; i < 20; ++i) win_->Frame();
  }

  testing_support::Xvfb xvfb_;
};

// The mirror camera looks ahead level with the road: sky above the horizon,
// road below, as the driver sees through the windscreen.
TEST_F(WindowRender, TheAssistMirrorShowsTheSkyAtTheTop) {
  Start("MainMenu", false);
  IntoALevel();
  eng::World& w = game_->world();
  eng::Object* cam = w.FindAny("FrontCam");
  eng::Object* mirror = w.FindAny("mirror");
  ASSERT_TRUE(cam && mirror);
  cam->Get<eng::Camera>()->SetEnabled(true);
  mirror->SetActive(true);
  for (int i = 0; i < 3; ++i) win_->Frame();
  Shot s = Screenshot("mirror.png");
  ASSERT_EQ(s.w, 1280);
  front::PixelRect r{};
  for (const front::Widget& wd : front::CollectWidgets(w, s.w, s.h))
    if (wd.object == mirror) r = wd.rect;
  ASSERT_GT(r.h, 40) << "the mirror is not on the screen";
  // Its top and bottom fifths, clear of the frame.
  int x0 = int(r.x + r.w * 0.1f), x1 = int(r.x + r.w * 0.9f);
  auto top = s.Mean(x0, int(r.y + r.h * 0.05f), x1, int(r.y + r.h * 0.2f));
  auto bottom = s.Mean(x0, int(r.y + r.h * 0.8f), x1, int(r.y + r.h * 0.95f));
  EXPECT_GT(top[2], top[0] + 25) << "the top of the mirror is sky blue";
  EXPECT_GT(top[2], bottom[2] + 20) << "and bluer than its bottom, the road";
}

// The window's own frames go through ImGui's GL backend too, which has errors
// of its own under ES; the renderer is checked alone, in the same context.
GLenum DrawAlone(eng::World& w) {
  front::Renderer r;
  std::string err;
  while (glGetError() != GL_NO_ERROR) {}
  EXPECT_TRUE(r.Init(err)) << err;
  r.DrawWorld(w, 1280, 720, {"mirror"});
  r.DrawFloorFrame(1280, 720);
  // Image files under data/ by name, as an Image widget or a material names them.
  EXPECT_NE(r.Texture("textures/asphalt.png"), 0u);
  EXPECT_EQ(r.Texture("pictures/no_such.png"), 0u);
  return glGetError();
}

TEST_F(WindowRender, OpenGlEsDrawsTheMenuAndALevel) {
  Start("MainMenu", true);
  for (int i = 0; i < 30 * 3; ++i) win_->Frame();
  EXPECT_EQ(DrawAlone(game_->world()), static_cast<GLenum>(GL_NO_ERROR));
  Shot menu = Screenshot("es_menu.png");
  EXPECT_GT(menu.Colours(), 60u) << "the menu is (nearly) one colour";
  IntoALevel();
  EXPECT_EQ(DrawAlone(game_->world()), static_cast<GLenum>(GL_NO_ERROR));
  Shot level = Screenshot("es_level.png");
  EXPECT_GT(level.Colours(), 60u) << "the level is (nearly) one colour";
  // The 3D view, not only the widgets: blue sky at the top.
  auto sky = level.Mean(420, 20, 560, 50);
  EXPECT_GT(sky[2], sky[0] + 25);
}

// A texture on a box tiles at its own size along each face: a 12 m brick wall
// seen face on shows the brick picture again every metre, where the picture
// stretched once over the face (bricks 3 m long) would not repeat.
TEST_F(WindowRender, BrickOnAWallRepeatsEveryMetre) {
  Start("MainMenu", false);
  for (int i = 0; i < 10; ++i) win_->Frame();
  eng::World& w = game_->world();
  for (const auto& o : w.objects()) {
    if (o->Get<eng::Canvas>()) o->SetActive(false);
    if (auto* c = o->Get<eng::Camera>()) c->SetEnabled(false);
  }
  eng::Object& look = w.CreateObject("BrickLook");
  auto& brick = w.AddComponent<eng::Material>(look);
  brick.mainTexture = "textures/brick.png";
  eng::Object& wall = w.CreateObject("Wall");
  wall.SetPosition({4000, 1.5f, 8.15f});
  auto& mr = w.AddComponent<eng::MeshRenderer>(wall);
  mr.size = {12, 3, 0.3f};
  mr.material = &brick;
  eng::Object& cam = w.CreateObject("WallCamera");
  cam.SetPosition({4000, 1.5f, 0});  // 8 m from the face, looking straight at it
  w.AddComponent<eng::Camera>(cam).fov = 60;
  for (int i = 0; i < 3; ++i) win_->Frame();
  Shot s = Screenshot("brick_wall.png");
  ASSERT_EQ(s.h, 720);
  // A metre on the screen at 8 m, and how alike the wall is to itself moved by it.
  const double metre = s.h / 2.0 / (8 * std::tan(30 * 3.14159265 / 180));
  auto lum = [&](int x, int y) { return 0.3 * s.at(x, y)[0] + 0.59 * s.at(x, y)[1] + 0.11 * s.at(x, y)[2]; };
  auto alike = [&](int shift) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (int y = s.h / 2 - 80; y < s.h / 2 + 80; ++y)
      for (int x = s.w / 2 - 3 * int(metre); x < s.w / 2 + 2 * int(metre); ++x) {
        const double a = lum(x, y), b = lum(x + shift, y);
        sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
      }
    const double cov = sab / n - sa / n * sb / n;
    return cov / std::sqrt(std::max(1e-9, (saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n)));
  };
  double best = -1;
  for (int d = -2; d <= 2; ++d) best = std::max(best, alike(int(std::lround(metre)) + d));
  EXPECT_GT(best, 0.6) << "the brick does not repeat every metre along the wall";
  // A brick and a half on (the picture is four bricks wide): its joints fall
  // mid-brick, where half a metre would put them on joints again.
  EXPECT_LT(alike(int(metre * 3 / 8)), best - 0.2)
      << "as alike a brick and a half on as a metre on: the brick is stretched, not repeated";
}

}  // namespace

#endif
