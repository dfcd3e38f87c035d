#pragma once
// One lit pass: the draw items seen from a camera, nearest opaque first, then
// the ground and the sky where nothing covered them, then the see-through
// ones, into the bound framebuffer.

#include <glm/glm.hpp>
#include <vector>

#include "platform/front/gl/gl.h"
#include "platform/front/render/programs.h"
#include "platform/front/render/render_items.h"

namespace front {

// A lit program's uniforms, found once after it is linked.
struct LitProgram {
  GLuint id = 0;
  GLint viewProj, light, sunDir, eye, uvScale, worldUv, fog, sunColor, skyAmb, groundAmb, color, emissive, tex, shadow,
      shadowTexel, fogColor;
  void Locate();
};

// The scene's sky and sun in linear light, and its fog's start and end.
struct Light {
  glm::vec3 sunDir, sun, skyAmb, groundAmb, zenith, horizon;
  glm::vec2 fog;
};

// What a frame drew: draw calls and triangles, in the views and into the shadow map.
struct DrawCounts {
  int draws = 0, shadowDraws = 0;
  long triangles = 0, shadowTriangles = 0;
};

// What a pass draws with besides its items.
struct PassSetup {
  const LitProgram* lit = nullptr;  // one for each look (kLitLooks), by its bits
  GLuint sky = 0, emptyVao = 0;     // the sky's program, and a vertex array for full-screen triangles
  GLuint shadowMap = 0;
  int shadowSize = 1;
  const GpuMesh* plane = nullptr;  // the ground's mesh
  GLuint grass = 0;                // and its picture
  GLuint instances = 0;            // a buffer for instanced draws' instances
  const Light* sun = nullptr;
  DrawCounts* counts = nullptr;  // added to, when given
  // A software renderer shades nothing until it is flushed, and its
  // rasterizer threads wait while this thread sends the rest: flushed every
  // this many triangles and at the end (0: never).
  long flushEvery = 0;
};

// The rows [rows[0], rows[1]) of a viewport `height` pixels tall where the
// view of `invViewProj` from `eye` looks above the horizon; false when it
// looks at none. The direction to a pixel's far point, before normalising,
// is linear over the screen, so its height changes sign along one line: the
// rows above it are those of the corners and edge crossings where it is not
// negative.
bool SkyRows(const glm::mat4& invViewProj, const glm::vec3& eye, int height, int rows[2]);

// Whether the sun's square (`light`, its view-projection) reaches into
// `sphere`: outside it nothing is shadowed, and an item there is drawn
// without the shadow's lookup.
bool ShadowReaches(const glm::mat4& light, const glm::vec4& sphere);

// The ground's rectangle (x, z) the sun's square reaches at height `y`,
// widened to whole metres; empty (lo > hi) when it reaches none.
void ShadowFootprint(const glm::mat4& light, float y, glm::vec2& lo, glm::vec2& hi);

// `light`: the sun's view-projection. `mirrored`: the projection turns the
// picture over (cameras into pictures).
void DrawPass(const PassSetup& s, const std::vector<DrawItem>& items, const glm::mat4& view, const glm::mat4& proj,
              const glm::vec3& eye, const glm::mat4& light, bool mirrored);

}  // namespace front
