// What the renderer works out before it draws: whether the GL it was given
// draws on the CPU (which picks the tier), which rows of the screen the sky
// can show in, and what the sun's shadow square reaches.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/front/gl/flavour.h"
#include "platform/front/render/pass.h"

namespace {

TEST(RenderChoice, SoftwareRenderersAreKnownByName) {
  struct Case {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      // Chromium's WebGL without a GPU, as the debug-info extension names it.
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"Google SwiftShader", true},
      {"Microsoft Basic Render Driver", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)", false},
      {"Mali-G78", false},
      {"Adreno (TM) 650", false},
      // What WebGL says when the browser hides the renderer: a phone's GPU, most likely.
      {"WebKit WebGL", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(front::SoftwareRenderer(c.renderer), c.software) << c.renderer;
}

// A camera at eye height turned about its right-hand axis by `pitch` degrees
// (down when positive), through a 60 degree lens on a 16:9 screen 720 rows tall.
bool Rows(float pitch, int rows[2], bool flipped = false) {
  glm::vec3 eye(3, 1.5f, -4);
  glm::vec3 ahead(0, -std::sin(glm::radians(pitch)), std::cos(glm::radians(pitch)));
  glm::mat4 view = glm::lookAt(eye, eye + ahead, {0, 1, 0});
  glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9, 0.25f, 800.0f);
  if (flipped) proj = glm::scale(glm::mat4(1), {1, -1, 1}) * proj;
  return front::SkyRows(glm::inverse(proj * view), eye, 720, rows);
}

TEST(RenderChoice, TheSkyIsDrawnOnlyInTheRowsAboveTheHorizon) {
  int r[2] = {-1, -1};
  // Level: the horizon across the middle, sky above it (rows count up from the bottom).
  ASSERT_TRUE(Rows(0, r));
  EXPECT_NEAR(r[0], 360, 2);
  EXPECT_EQ(r[1], 720);
  // Looking 10 degrees down the horizon rises; 40 up (past half the lens), it is below the screen.
  ASSERT_TRUE(Rows(10, r));
  EXPECT_GT(r[0], 360 + 100);
  EXPECT_EQ(r[1], 720);
  ASSERT_TRUE(Rows(-40, r));
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 720);
  // Straight down (a top view): no sky at all.
  EXPECT_FALSE(Rows(89, r));
  // A picture drawn upside down has its sky in the low rows.
  ASSERT_TRUE(Rows(10, r, true));
  EXPECT_EQ(r[0], 0);
  EXPECT_LT(r[1], 360 - 100);
}

// The sun's square as the shadow map makes it: 20 m across round (5, 0, 5),
// the sun slanting in from one side.
glm::mat4 SunSquare() {
  glm::vec3 focus(5, 0, 5), sun = glm::normalize(glm::vec3(0.6f, -1, 0.3f));
  return glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 80.0f) *
         glm::lookAt(focus - sun * 40.0f, focus, glm::vec3(0, 0, 1));
}

TEST(RenderChoice, OnlyWhatTheSunsSquareReachesLooksUpTheShadow) {
  const glm::mat4 light = SunSquare();
  struct Case {
    glm::vec4 sphere;
    bool reaches;
  } cases[] = {
      {{5, 0, 5, 0.5f}, true},   // at the square's middle
      {{5, 0, 60, 1}, false},    // far to one side
      {{-40, 0, 5, 1}, false},   // and the other
      {{5, 0, 60, 60}, true},    // far off, but big enough to reach in
      {{5, -90, 5, 1}, false},   // past the far plane, under the ground
      {{29, 40, 17, 1}, false},  // towards the sun, before the near plane
  };
  for (const Case& c : cases)
    EXPECT_EQ(front::ShadowReaches(light, c.sphere), c.reaches)
        << c.sphere.x << "," << c.sphere.y << "," << c.sphere.z << " r " << c.sphere.w;
  // The ground the square reaches lies inside its footprint: the ground
  // outside is drawn without the lookup, so no point of it may be shadowed.
  glm::vec2 lo, hi;
  front::ShadowFootprint(light, -0.62f, lo, hi);
  ASSERT_LT(lo.x, hi.x);
  ASSERT_LT(lo.y, hi.y);
  int inside = 0;
  for (float x = -30; x <= 40; x += 0.5f)
    for (float z = -30; z <= 40; z += 0.5f) {
      if (!front::ShadowReaches(light, {x, -0.62f, z, 0.01f})) continue;
      ++inside;
      EXPECT_TRUE(x >= lo.x && x <= hi.x && z >= lo.y && z <= hi.y) << x << "," << z;
    }
  EXPECT_GT(inside, 1000) << "the square reaches the ground";
  EXPECT_EQ(lo, glm::floor(lo)) << "corners on whole metres";
  EXPECT_LT(hi.x - lo.x, 40) << "not the whole ground";
}

}  // namespace

#endif
