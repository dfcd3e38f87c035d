#pragma once
// The pictures' drawing board: an RGBA canvas filled by signed distances
// (negative inside, antialiased over a pixel), and the shapes they are made of
// on a 128-pixel square.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/front/art/pictures.h"

namespace front::art {

constexpr int kSize = 128;  // the side of a picture drawn on the default canvas

struct Canvas {
  Picture p;
  Canvas(int w = kSize, int h = kSize) {
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  }
  void Put(int x, int y, uint32_t c, float cover = 1) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || cover <= 0) return;
    uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    float a = ((c & 0xff) / 255.0f) * std::min(cover, 1.0f);
    float da = d[3] / 255.0f, oa = a + da * (1 - a);
    for (int k = 0; k < 3; ++k) {
      float s = ((c >> (24 - 8 * k)) & 0xff) / 255.0f, t = d[k] / 255.0f;
      float o = oa > 0 ? (s * a + t * da * (1 - a)) / oa : 0;
      d[k] = static_cast<uint8_t>(std::lround(o * 255));
    }
    d[3] = static_cast<uint8_t>(std::lround(oa * 255));
  }
  // Fills where the signed distance (in pixels, negative inside) says, antialiased.
  void Shape(uint32_t c, const std::function<float(float, float)>& sd) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) Put(x, y, c, 0.5f - sd(x + 0.5f, y + 0.5f));
  }
  void Each(const std::function<uint32_t(int, int)>& f) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) Put(x, y, f(x, y));
  }
};

inline float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
inline float Box(float x, float y, float cx, float cy, float hw, float hh, float round = 0) {
  float dx = std::fabs(x - cx) - hw + round, dy = std::fabs(y - cy) - hh + round;
  return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - round;
}
// Inside the triangle abc (any winding): negative distance to its nearest edge.
inline float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  auto edge = [&](float px, float py, float qx, float qy) {
    float ex = qx - px, ey = qy - py, l = std::hypot(ex, ey);
    return ((x - px) * ey - (y - py) * ex) / l;
  };
  float s = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) > 0 ? -1.f : 1.f;
  return std::max({edge(ax, ay, bx, by) * s, edge(bx, by, cx, cy) * s, edge(cx, cy, ax, ay) * s});
}
// A five-pointed star, point up, centred a little low so it sits level, and
// shrunk by `inset` pixels: fold the plane into one tenth of the star and
// measure to its edge.
inline float Star(float x, float y, float inset) {
  const float k1x = 0.809016994f, k1y = -0.587785252f, r = 62, rf = 0.42f;
  float px = std::fabs(x - 64), py = 70 - y;
  float d1 = std::max(k1x * px + k1y * py, 0.0f);
  px -= 2 * d1 * k1x, py -= 2 * d1 * k1y;
  float d2 = std::max(-k1x * px + k1y * py, 0.0f);
  px -= 2 * d2 * -k1x, py -= 2 * d2 * k1y;
  px = std::fabs(px);
  py -= r;
  const float bax = rf * -k1y, bay = rf * k1x - 1;
  const float h = std::clamp((px * bax + py * bay) / (bax * bax + bay * bay), 0.0f, r);
  const float d = std::hypot(px - bax * h, py - bay * h);
  return (py * bax - px * bay > 0 ? d : -d) + inset;
}
inline float Ring(float x, float y, float r, float t) { return std::fabs(Circle(x, y, 64, 64, r)) - t; }

inline uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}
inline uint32_t HueColor(uint32_t h, uint8_t a = 255) {
  // Bright, saturated colours only: one channel high, one low.
  static const uint32_t kPalette[] = {0xe53935, 0xfb8c00, 0xfdd835, 0x43a047, 0x00acc1, 0x1e88e5, 0x8e24aa, 0xd81b60};
  return (kPalette[h % 8] << 8) | a;
}

}  // namespace front::art
