#pragma once
// The quality tiers (RenderSettings.quality 0 low, 1 medium, 2 high; unset
// picks one): what each draws, on a GPU and on a software renderer, where
// every pixel shaded costs CPU time.
#include <iterator>

namespace front {

struct Tier {
  const char* name;
  float viewScale, softwareViewScale;  // of the window's pixels the 3D view is drawn at
  int shadowSize, softwareShadowSize;
  float shadowExtent, softwareShadowExtent;  // half the side of the square the sun's shadows cover, m
  int shadowTaps;                            // filtered lookups per pixel: the shadow's soft edge
  bool perPixel;                             // light each pixel, not each vertex
  int msaa, softwareMsaa;                    // samples; 0: none
  int postAa;                                // the edge filter where there are no samples (0 none, 1 soft, 2 edge)
};

// On a software renderer multisampling costs more than the whole scene, and
// any pass that reads the view back (an edge filter, a scaling) about two
// plain full-screen frames at full size: there low draws the view at full
// size straight into the window, and medium and high draw it smaller and
// soften it on the way up.
constexpr Tier kTiers[] = {
    {.name = "low",
     .viewScale = 0.75f,
     .softwareViewScale = 1,
     .shadowSize = 1024,
     .softwareShadowSize = 512,
     .shadowExtent = 30,
     .softwareShadowExtent = 24,
     .shadowTaps = 1,
     .perPixel = false,
     .msaa = 0,
     .softwareMsaa = 0,
     .postAa = 0},
    {.name = "medium",
     .viewScale = 1,
     .softwareViewScale = 0.5f,
     .shadowSize = 2048,
     .softwareShadowSize = 1024,
     .shadowExtent = 35,
     .softwareShadowExtent = 26,
     .shadowTaps = 4,
     .perPixel = false,
     .msaa = 4,
     .softwareMsaa = 0,
     .postAa = 1},
    {.name = "high",
     .viewScale = 1,
     .softwareViewScale = 0.75f,
     .shadowSize = 2048,
     .softwareShadowSize = 2048,
     .shadowExtent = 40,
     .softwareShadowExtent = 35,
     .shadowTaps = 9,
     .perPixel = true,
     .msaa = 4,
     .softwareMsaa = 0,
     .postAa = 2},
};
constexpr int kTierCount = static_cast<int>(std::size(kTiers));
// The post filters a tier may use (Tier::postAa).
constexpr int kPostFilters = 3;

}  // namespace front
