#include "platform/front/art/signs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Road signs as a driver knows them: the shape, colours and symbol of each,
// in the proportions of the real sign. Drawn with signed distances on a
// 128-unit square (x right, y down) and sampled at 256 pixels.

namespace front {

namespace {

constexpr int kPixels = 256;
constexpr float kUnit = 128.0f / kPixels;  // units per pixel

constexpr uint32_t kRed = 0xc8102eff, kWhite = 0xffffffff, kBlack = 0x1a1a1aff, kBlue = 0x0b4ea2ff;
constexpr uint32_t kAmberWhite = 0xfffdf5ff;

using Sd = std::function<float(float, float)>;  // units, negative inside

struct Sheet {
  Picture p;
  Sheet() {
    p.width = p.height = kPixels;
    p.rgba.assign(static_cast<size_t>(kPixels) * kPixels * 4, 0);
  }
  // Paints `c` where `sd` is inside, antialiased over one pixel.
  void Fill(uint32_t c, const Sd& sd) {
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x) {
        float cover = 0.5f - sd((x + 0.5f) * kUnit, (y + 0.5f) * kUnit) / kUnit;
        if (cover > 0) Put(x, y, c, std::min(cover, 1.0f));
      }
  }
  void Put(int x, int y, uint32_t c, float cover) {
    uint8_t* d = &p.rgba[(static_cast<size_t>(y) * kPixels + x) * 4];
    float a = ((c & 0xff) / 255.0f) * cover, da = d[3] / 255.0f, oa = a + da * (1 - a);
    for (int k = 0; k < 3; ++k) {
      float s = ((c >> (24 - 8 * k)) & 0xff) / 255.0f, t = d[k] / 255.0f;
      d[k] = static_cast<uint8_t>(std::lround((oa > 0 ? (s * a + t * da * (1 - a)) / oa : 0) * 255));
    }
    d[3] = static_cast<uint8_t>(std::lround(oa * 255));
  }
};

struct P {
  float x, y;
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float Box(float x, float y, float cx, float cy, float hw, float hh, float round = 0) {
  float dx = std::fabs(x - cx) - hw + round, dy = std::fabs(y - cy) - hh + round;
  return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - round;
}
float Segment(float x, float y, P a, P b) {
  float ex = b.x - a.x, ey = b.y - a.y, l2 = ex * ex + ey * ey;
  float t = l2 > 0 ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / l2, 0.0f, 1.0f) : 0;
  return std::hypot(x - a.x - ex * t, y - a.y - ey * t);
}
// A convex polygon (either winding), negative inside.
float Polygon(float x, float y, const std::vector<P>& v) {
  float area = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const P &a = v[i], &b = v[(i + 1) % v.size()];
    area += a.x * b.y - b.x * a.y;
  }
  float s = area > 0 ? 1.f : -1.f, d = -1e9f;
  for (size_t i = 0; i < v.size(); ++i) {
    const P &a = v[i], &b = v[(i + 1) % v.size()];
    float ex = b.x - a.x, ey = b.y - a.y, l = std::hypot(ex, ey);
    d = std::max(d, s * ((x - a.x) * ey - (y - a.y) * ex) / l);
  }
  return d;
}
// A thick polyline: distance to its nearest segment minus half the width.
float Stroke(float x, float y, const std::vector<P>& pts, float width) {
  float d = 1e9f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, Segment(x, y, pts[i], pts[i + 1]));
  return d - width / 2;
}
// Points on an ellipse from angle a0 to a1 (degrees, counter-clockwise, 0 right).
void Arc(std::vector<P>& out, P c, float rx, float ry, float a0, float a1) {
  const int n = 18;
  for (int i = 0; i <= n; ++i) {
    float a = (a0 + (a1 - a0) * i / n) * 3.14159265f / 180;
    out.push_back({c.x + rx * std::cos(a), c.y - ry * std::sin(a)});
  }
}

// The strokes of the few letters and digits signs carry, in a unit box.
std::vector<std::vector<P>> Glyph(char g) {
  std::vector<std::vector<P>> s(1);
  switch (g) {
    case 'S':
      Arc(s[0], {0.5f, 0.27f}, 0.4f, 0.25f, 25, 270);
      Arc(s[0], {0.5f, 0.75f}, 0.42f, 0.24f, 90, -155);
      break;
    case 'T': s = {{{0, 0}, {1, 0}}, {{0.5f, 0}, {0.5f, 1}}}; break;
    case 'O': Arc(s[0], {0.5f, 0.5f}, 0.42f, 0.48f, 0, 360); break;
    case 'P':
      s[0] = {{0.12f, 1}, {0.12f, 0}, {0.5f, 0}};
      Arc(s[0], {0.5f, 0.27f}, 0.36f, 0.27f, 90, -90);
      s[0].push_back({0.12f, 0.54f});
      break;
    case '3':
      Arc(s[0], {0.5f, 0.27f}, 0.38f, 0.25f, 155, -90);
      Arc(s[0], {0.5f, 0.75f}, 0.4f, 0.25f, 90, -155);
      break;
    case '0': Arc(s[0], {0.5f, 0.5f}, 0.4f, 0.48f, 0, 360); break;
    default: s.clear();
  }
  return s;
}

// `text` centred at (cx, cy), letters `h` units tall, `w` wide, strokes `t` thick.
float Text(float x, float y, const char* text, float cx, float cy, float w, float h, float t, float gap) {
  const int n = static_cast<int>(std::char_traits<char>::length(text));
  const float total = n * w + (n - 1) * gap, left = cx - total / 2, top = cy - h / 2;
  float d = 1e9f;
  for (int i = 0; i < n; ++i) {
    const float ox = left + i * (w + gap) + t / 2, sw = w - t, sh = h - t;
    for (auto& line : Glyph(text[i])) {
      std::vector<P> pts;
      for (P q : line) pts.push_back({ox + q.x * sw, top + t / 2 + q.y * sh});
      d = std::min(d, Stroke(x, y, pts, t));
    }
  }
  return d;
}

// Red-rimmed white disc of the prohibition signs.
void Prohibition(Sheet& s, uint32_t inside = kWhite) {
  s.Fill(kRed, [](float x, float y) { return Circle(x, y, 64, 64, 61); });
  s.Fill(inside, [](float x, float y) { return Circle(x, y, 64, 64, 47); });
}
// The red diagonal of "no ..." signs, top left to bottom right, inside the rim.
void Slash(Sheet& s) {
  s.Fill(kRed, [](float x, float y) {
    return std::max(Segment(x, y, {30, 30}, {98, 98}) - 7, Circle(x, y, 64, 64, 50));
  });
}
// A warning triangle, point up: red border, white field.
void Warning(Sheet& s) {
  s.Fill(kRed, [](float x, float y) { return Polygon(x, y, {{64, 14}, {12, 110}, {116, 110}}) - 4; });
  s.Fill(kAmberWhite, [](float x, float y) { return Polygon(x, y, {{64, 38}, {30, 100}, {98, 100}}); });
}
// A walking figure; (x, y) its hip, `k` its size.
float Walker(float x, float y, float hx, float hy, float k, float lean = 1) {
  auto p = [&](float dx, float dy) { return P{hx + dx * k * lean, hy + dy * k}; };
  float body = Stroke(x, y, {p(2, -22), p(0, 0)}, 6 * k);
  float legs = std::min(Stroke(x, y, {p(0, 0), p(-6, 11), p(-11, 21)}, 5 * k),
                        Stroke(x, y, {p(0, 0), p(7, 10), p(9, 21)}, 5 * k));
  float arms = std::min(Stroke(x, y, {p(2, -18), p(-6, -9)}, 4.5f * k),
                        Stroke(x, y, {p(2, -18), p(10, -12)}, 4.5f * k));
  return std::min({body, legs, arms, Circle(x, y, hx + 3 * k * lean, hy - 29 * k, 5 * k)});
}
// A car seen from behind.
float CarBack(float x, float y, float cx, float cy) {
  float body = Box(x, y, cx, cy + 6, 14, 9, 4);
  float roof = Polygon(x, y, {{cx - 10, cy - 3}, {cx - 7, cy - 16}, {cx + 7, cy - 16}, {cx + 10, cy - 3}});
  float wheels = std::min(Box(x, y, cx - 9, cy + 17, 4, 4, 1), Box(x, y, cx + 9, cy + 17, 4, 4, 1));
  return std::min({body, roof, wheels});
}

void Draw(Sheet& s, std::string_view kind) {
  if (kind == "stop") {
    // Octagon, flat top: white rim, red face, the word in white.
    auto oct = [](float x, float y, float r) {
      float dx = std::fabs(x - 64), dy = std::fabs(y - 64);
      return std::max({dx, dy, (dx + dy) * 0.70710678f}) - r;
    };
    s.Fill(kWhite, [&](float x, float y) { return oct(x, y, 62); });
    s.Fill(kRed, [&](float x, float y) { return oct(x, y, 57); });
    s.Fill(kWhite, [](float x, float y) { return Text(x, y, "STOP", 64, 64, 22, 34, 6.5f, 4); });
  } else if (kind == "give_way") {
    // Point down, thick red border, white inside, no symbol.
    s.Fill(kRed, [](float x, float y) { return Polygon(x, y, {{4, 14}, {124, 14}, {64, 120}}) - 3; });
    s.Fill(kWhite, [](float x, float y) { return Polygon(x, y, {{30, 29}, {98, 29}, {64, 89}}); });
  } else if (kind == "no_entry") {
    s.Fill(kRed, [](float x, float y) { return Circle(x, y, 64, 64, 61); });
    s.Fill(kWhite, [](float x, float y) { return Box(x, y, 64, 64, 44, 11); });
  } else if (kind == "speed_limit_30") {
    Prohibition(s);
    s.Fill(kBlack, [](float x, float y) { return Text(x, y, "30", 64, 64, 28, 44, 8, 5); });
  } else if (kind == "no_parking") {
    // Blue face, red rim and one red diagonal.
    Prohibition(s, kBlue);
    Slash(s);
  } else if (kind == "parking") {
    s.Fill(kBlue, [](float x, float y) { return Box(x, y, 64, 64, 60, 60, 12); });
    s.Fill(kWhite, [](float x, float y) { return std::fabs(Box(x, y, 64, 64, 54, 54, 8)) - 2; });
    s.Fill(kWhite, [](float x, float y) { return Text(x, y, "P", 66, 64, 46, 74, 14, 0); });
  } else if (kind == "no_left_turn") {
    Prohibition(s);
    s.Fill(kBlack, [](float x, float y) {
      float stem = Stroke(x, y, {{72, 96}, {72, 60}, {70, 54}, {64, 50}, {50, 50}}, 12);
      float head = Polygon(x, y, {{30, 50}, {52, 34}, {52, 66}});
      return std::min(stem, head);
    });
    Slash(s);
  } else if (kind == "roundabout") {
    // Blue disc, three white arrows chasing each other anticlockwise.
    s.Fill(kBlue, [](float x, float y) { return Circle(x, y, 64, 64, 61); });
    for (int i = 0; i < 3; ++i) {
      const float a0 = 120.0f * i + 20, a1 = a0 + 80;
      s.Fill(kWhite, [=](float x, float y) {
        std::vector<P> arc;
        Arc(arc, {64, 64}, 30, 30, a0, a1);
        float r = 3.14159265f / 180, ta = a1 * r;
        P tip{64 + 30 * std::cos(ta + 0.45f), 64 - 30 * std::sin(ta + 0.45f)};
        P b1{64 + 19 * std::cos(ta), 64 - 19 * std::sin(ta)}, b2{64 + 41 * std::cos(ta), 64 - 41 * std::sin(ta)};
        return std::min(Stroke(x, y, arc, 10), Polygon(x, y, {tip, b1, b2}));
      });
    }
  } else if (kind == "pedestrian_crossing") {
    Warning(s);
    s.Fill(kBlack, [](float x, float y) {
      float zebra = 1e9f;
      for (int i = 0; i < 4; ++i) zebra = std::min(zebra, Box(x, y, 43 + i * 14, 95, 4, 2.5f));
      return std::min(zebra, Walker(x, y, 63, 75, 0.8f));
    });
  } else if (kind == "children") {
    Warning(s);
    s.Fill(kBlack,
           [](float x, float y) { return std::min(Walker(x, y, 57, 78, 0.82f, -1), Walker(x, y, 74, 84, 0.58f, -1)); });
  } else if (kind == "road_works") {
    Warning(s);
    s.Fill(kBlack, [](float x, float y) {
      // A worker digging into a heap.
      float man = Walker(x, y, 57, 80, 0.8f);
      float spade = std::min(Stroke(x, y, {{60, 66}, {76, 90}}, 3.5f), Box(x, y, 78, 92, 4, 2.5f, 1));
      float heap = std::max(Circle(x, y, 86, 106, 11), y - 97);
      return std::min({man, spade, heap});
    });
  } else if (kind == "no_overtaking") {
    Prohibition(s);
    s.Fill(kRed, [](float x, float y) { return CarBack(x, y, 46, 62); });
    s.Fill(kBlack, [](float x, float y) { return CarBack(x, y, 82, 62); });
  }
}

}  // namespace

const std::vector<std::string_view>& SignKinds() {
  static const std::vector<std::string_view> kinds = {"stop",           "give_way",   "no_entry",
                                                      "speed_limit_30", "no_parking", "parking",
                                                      "no_left_turn",   "roundabout", "pedestrian_crossing",
                                                      "children",       "road_works", "no_overtaking"};
  return kinds;
}

Picture DrawSign(std::string_view kind) {
  const auto& kinds = SignKinds();
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return {};
  Sheet s;
  Draw(s, kind);
  return std::move(s.p);
}

}  // namespace front
