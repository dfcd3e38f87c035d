#pragma once
// The screen the game is laid out for, 1280 x 720 reference pixels (16:9),
// and the screen camera's view on screens of other shapes.
#include <cmath>

namespace front {

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

// The screen camera's vertical field of view (degrees) on a screen of this
// aspect: below 16:9 it widens so the sides seen stay those of 16:9. The car
// then sits between the driving controls at 4:3 as it does at 16:9, since the
// canvas is fitted by width there too (ui/layout.h).
inline float ScreenFov(float fovY, float aspect) {
  constexpr float kWide = kReferenceWidth / kReferenceHeight, kRad = 3.14159265f / 180;
  if (aspect <= 0 || aspect >= kWide) return fovY;
  return 2 * std::atan(std::tan(fovY * kRad / 2) * kWide / aspect) / kRad;
}

}  // namespace front
