#include "platform/front/art/icon.h"

#include <algorithm>
#include <cmath>

namespace front {

namespace {

// Coverage of a rounded box (centre cx,cy, half sizes hx,hy, corner r) at a
// point, with a one-pixel soft edge so the shape is smooth at any size.
float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float r, float px) {
  float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
  float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  return std::clamp(0.5f - out / px, 0.0f, 1.0f);
}

float Ring(float x, float y, float cx, float cy, float r0, float r1, float px) {
  float d = std::hypot(x - cx, y - cy);
  return std::clamp(0.5f - (r0 - d) / px, 0.0f, 1.0f) * std::clamp(0.5f - (d - r1) / px, 0.0f, 1.0f);
}

struct Rgba {
  float r, g, b, a;
};

// Colours kept premultiplied until written out.
void Over(Rgba& dst, Rgba src, float cover) {
  float a = src.a * cover;
  dst.r = dst.r * (1 - a) + src.r * a;
  dst.g = dst.g * (1 - a) + src.g * a;
  dst.b = dst.b * (1 - a) + src.b * a;
  dst.a = dst.a * (1 - a) + a;
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  const float s = static_cast<float>(size), p = 1.0f / s;  // work in 0..1
  const Rgba blue{0.12f, 0.36f, 0.78f, 1}, white{1, 1, 1, 1}, red{0.86f, 0.18f, 0.2f, 1}, dark{0.1f, 0.1f, 0.12f, 1};
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      float x = (i + 0.5f) / s, y = (j + 0.5f) / s;
      Rgba c{0, 0, 0, 0};
      Over(c, white, RoundBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.14f, p));
      Over(c, blue, RoundBox(x, y, 0.5f, 0.5f, 0.43f, 0.43f, 0.11f, p));
      // The P: a stem and a bowl.
      Over(c, white, RoundBox(x, y, 0.36f, 0.47f, 0.065f, 0.27f, 0.02f, p));
      float bowl = Ring(x, y, 0.5f, 0.36f, 0.07f, 0.17f, p) * std::clamp((x - 0.36f) / p + 0.5f, 0.0f, 1.0f);
      Over(c, white, bowl);
      Over(c, white,
           RoundBox(x, y, 0.43f, 0.24f, 0.07f, 0.05f, 0.0f, p) + RoundBox(x, y, 0.43f, 0.48f, 0.07f, 0.05f, 0.0f, p));
      // A small red car parked under the sign's bowl.
      Over(c, red, RoundBox(x, y, 0.64f, 0.72f, 0.15f, 0.045f, 0.03f, p));
      Over(c, red, RoundBox(x, y, 0.62f, 0.66f, 0.08f, 0.04f, 0.03f, p));
      Over(c, dark, Ring(x, y, 0.55f, 0.77f, 0.0f, 0.03f, p));
      Over(c, dark, Ring(x, y, 0.73f, 0.77f, 0.0f, 0.03f, p));
      if (c.a > 0) c = {c.r / c.a, c.g / c.a, c.b / c.a, c.a};
      uint8_t* o = &px[(static_cast<size_t>(j) * size + i) * 4];
      o[0] = static_cast<uint8_t>(std::lround(c.r * 255));
      o[1] = static_cast<uint8_t>(std::lround(c.g * 255));
      o[2] = static_cast<uint8_t>(std::lround(c.b * 255));
      o[3] = static_cast<uint8_t>(std::lround(c.a * 255));
    }
  return px;
}

}  // namespace front
