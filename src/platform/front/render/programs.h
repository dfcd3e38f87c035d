#pragma once
// Every GL program the renderer draws with, listed once: the lit surfaces in
// each tier's variant and each look's (with or without a picture, with or
// without the sun's shadow), the shadow map's depth, the sky, and the upscale
// in each post filter's variant.

#include <string>

#include "platform/front/gl/flavour.h"
#include "platform/front/gl/gl.h"
#include "platform/front/render/tiers.h"

namespace front {

// A lit program's look: bits of what it reads per pixel.
constexpr int kLitTextured = 1, kLitShadowed = 2, kLitLooks = 4;

// The defines of a tier's lit program in a look, and of a post filter's upscale program.
std::string LitDefines(const Tier& t, int look = kLitTextured | kLitShadowed);
std::string PostDefines(int filter);

struct Programs {
  GLuint lit[kTierCount][kLitLooks] = {};
  GLuint depth = 0, sky = 0;
  GLuint upscale[kPostFilters] = {};  // by post filter
  // Compiles and links them all for `t` in the current context; false and
  // `err` at the first that fails (those made before it stay, for Free).
  bool Link(GlslTarget t, std::string& err);
  void Free();
};

}  // namespace front
