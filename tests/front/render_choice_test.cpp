// What the renderer works out before it draws: whether the GL it was given
// draws on the CPU (which picks the tier), and which rows of the screen the
// sky can show in.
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

}  // namespace

#endif
