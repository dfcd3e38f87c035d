/*
 * Builds the renderer's shader programs from one table of sources and defines, linked in a single
 * loop, and deletes them again.
 */
#include "platform/front/render/programs.h"

#include <vector>

#include "platform/front/render/shaders.h"

namespace front {

// Look 2 with 4 taps and no per-pixel lighting gives SHADOWED 1 and SHADOW_TAPS 4, each on its own
// line.
std::string LitDefines(const Tier& t, int look) {
  return std::string(t.perPixel ? "#define PER_PIXEL 1\n" : "") + (look & kLitTextured ? "#define TEXTURED 1\n" : "") +
         (look & kLitShadowed ? "#define SHADOWED 1\n" : "") + "#define SHADOW_TAPS " + std::to_string(t.shadowTaps) +
         "\n";
}

std::string PostDefines(int filter) { return "#define POST_AA " + std::to_string(filter) + "\n"; }

bool Programs::Link(GlslTarget t, std::string& err) {
  struct Row {
    GLuint* id;
    const char *vertex, *fragment;
    std::string defines;
  };
  std::vector<Row> rows;
  for (int i = 0; i < kTierCount; ++i)
    for (int k = 0; k < kLitLooks; ++k)
      rows.push_back({&lit[i][k], kLitVertex, kLitFragment, LitDefines(kTiers[i], k)});
  rows.push_back({&depth, kDepthVertex, kDepthFragment, ""});
  rows.push_back({&sky, kSkyVertex, kSkyFragment, ""});
  for (int i = 0; i < kPostFilters; ++i)
    rows.push_back({&upscale[i], kUpscaleVertex, kUpscaleFragment, PostDefines(i)});
  // The id is stored before it is tested, so a failure leaves 0 in its slot and the earlier
  // programs in theirs.
  for (Row& r : rows)
    if (!(*r.id = LinkProgram(r.vertex, r.fragment, err, t, r.defines))) return false;
  return true;
}

// GL ignores a delete of 0, so a half-linked set can be freed too, and the reset makes a second
// call harmless.
void Programs::Free() {
  for (auto& tier : lit)
    for (GLuint& p : tier) glDeleteProgram(p);
  for (GLuint& p : upscale) glDeleteProgram(p);
  glDeleteProgram(depth);
  glDeleteProgram(sky);
  *this = {};
}

}  // namespace front
