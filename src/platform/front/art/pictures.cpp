#include "platform/front/art/pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "platform/front/art/signs.h"

namespace front {

namespace {

constexpr int kSize = 128;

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

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float Box(float x, float y, float cx, float cy, float hw, float hh, float round = 0) {
  float dx = std::fabs(x - cx) - hw + round, dy = std::fabs(y - cy) - hh + round;
  return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - round;
}
// Inside the triangle abc (any winding): negative distance to its nearest edge.
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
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
float Star(float x, float y, float inset) {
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
float Ring(float x, float y, float r, float t) { return std::fabs(Circle(x, y, 64, 64, r)) - t; }

uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}
uint32_t HueColor(uint32_t h, uint8_t a = 255) {
  // Bright, saturated colours only: one channel high, one low.
  static const uint32_t kPalette[] = {0xe53935, 0xfb8c00, 0xfdd835, 0x43a047, 0x00acc1, 0x1e88e5, 0x8e24aa, 0xd81b60};
  return (kPalette[h % 8] << 8) | a;
}

using Draw = std::function<void(Canvas&)>;

void Arrow(Canvas& c, float angleDeg) {
  float a = angleDeg * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
  c.Shape(0xffffffff, [&](float x, float y) {
    float u = (x - 64) * ca + (y - 64) * sa, v = -(x - 64) * sa + (y - 64) * ca;  // u along the arrow
    float head = Triangle(u, v, 50, 0, 5, -40, 5, 40);
    float shaft = Box(u, v, -20, 0, 26, 13);
    return std::min(head, shaft);
  });
}

void Rim(Canvas& c, int design) {
  // Seen from the side: tyre, rim, spokes, hub. The design picks spokes and colour.
  static const uint32_t kRim[] = {0xc0c0c0ff, 0x202020ff, 0xd4af37ff, 0xe53935ff, 0x1e88e5ff, 0xf5f5f5ff};
  int spokes = 3 + design % 4 * 2;
  uint32_t col = kRim[(design - 1 + 6) % 6];
  c.Shape(0x1b1b1bff, [](float x, float y) { return Circle(x, y, 64, 64, 62); });
  c.Shape(col, [](float x, float y) { return Ring(x, y, 42, 5); });
  c.Shape(col, [spokes](float x, float y) {
    float a = std::atan2(y - 64, x - 64), r = std::hypot(x - 64, y - 64);
    float sector = 6.2831853f / spokes, d = std::fmod(a + 7 * sector + sector / 2, sector) - sector / 2;
    float spoke = std::fabs(d) * r - 5;
    return r > 44 ? 1.f : std::min(spoke, r - 12);
  });
  c.Shape(0x555555ff, [](float x, float y) { return Circle(x, y, 64, 64, 8); });
}

void HouseAd(Canvas& c, std::string_view name) {
  uint32_t h = Hash(name);
  uint32_t a = HueColor(h), b = HueColor(h / 8 + 3);
  c.Each([&](int x, int y) {
    float t = static_cast<float>(x + y) / (2 * c.p.width);
    auto mix = [&](int sh) {
      float u = ((a >> sh) & 0xff) * (1 - t) + ((b >> sh) & 0xff) * t;
      return static_cast<uint32_t>(u) << sh;
    };
    return mix(24) | mix(16) | mix(8) | 0xff;
  });
  // A car silhouette and a big "play" badge.
  float w = static_cast<float>(c.p.width), hh = static_cast<float>(c.p.height);
  c.Shape(0xffffffe0, [&](float x, float y) {
    return std::min(Box(x, y, w * 0.5f, hh * 0.62f, w * 0.32f, hh * 0.09f, 8),
                    Box(x, y, w * 0.46f, hh * 0.5f, w * 0.17f, hh * 0.08f, 10));
  });
  c.Shape(0x212121ff, [&](float x, float y) {
    return std::min(Circle(x, y, w * 0.32f, hh * 0.72f, hh * 0.07f), Circle(x, y, w * 0.68f, hh * 0.72f, hh * 0.07f));
  });
  c.Shape(0x43a047ff, [&](float x, float y) { return Box(x, y, w * 0.5f, hh * 0.88f, w * 0.3f, hh * 0.07f, 12); });
}

// ---- the local ad network's house ads: other games of ours, advertised.

struct HouseAdLook {
  std::string_view name;
  int width, height;
  uint32_t top, bottom;   // the backdrop's gradient
  uint32_t body;          // the advertised game's vehicle
  int vehicle;            // 0 sports car, 1 tow truck, 2 bus
  HouseAdCopy::Part art;  // where the road scene goes
  HouseAdCopy copy;
};

// Landscape full-screen ads share one arrangement: the scene left, the words right.
constexpr HouseAdCopy::Part kWideArt{0.03f, 0.1f, 0.5f, 0.8f};
constexpr HouseAdCopy::Part kWideTitle{0.56f, 0.2f, 0.41f, 0.15f}, kWideTagline{0.56f, 0.37f, 0.41f, 0.08f},
    kWideButton{0.6f, 0.56f, 0.33f, 0.15f};

const HouseAdLook kHouseAds[] = {
    {"house_banner",
     640,
     100,
     0x0d1b3dff,
     0x1c2f66ff,
     0xff7043ff,
     0,
     {0.015f, 0.1f, 0.125f, 0.8f},
     {"Drift Alley",
      "Free racing game",
      "",
      {0.16f, 0.1f, 0.52f, 0.46f},
      {0.16f, 0.58f, 0.52f, 0.3f},
      {0.72f, 0.2f, 0.26f, 0.6f}}},
    {"house_rectangle",
     480,
     400,
     0x12204aff,
     0x3a1c5cff,
     0xff7043ff,
     0,
     {0.05f, 0.05f, 0.9f, 0.5f},
     {"Drift Alley",
      "Race the city at night",
      "",
      {0.05f, 0.58f, 0.9f, 0.12f},
      {0.05f, 0.71f, 0.9f, 0.07f},
      {0.2f, 0.82f, 0.6f, 0.13f}}},
    {"house_interstitial",
     768,
     432,
     0x12204aff,
     0x3a1c5cff,
     0xff7043ff,
     0,
     kWideArt,
     {"Drift Alley", "Slide through sixty city tracks", "", kWideTitle, kWideTagline, kWideButton}},
    {"house_rewarded",
     768,
     432,
     0x0b3d2eff,
     0x14613fff,
     0xfdd835ff,
     1,
     kWideArt,
     {"Tow Truck Hero", "Rescue cars all over town", "", kWideTitle, kWideTagline, kWideButton}},
    {"house_appopen",
     768,
     432,
     0x3b1400ff,
     0x8a3a00ff,
     0x29b6f6ff,
     2,
     kWideArt,
     {"City Bus Parker", "New stops every week", "", kWideTitle, kWideTagline, kWideButton}},
};

const HouseAdLook* HouseAdLookFor(std::string_view name) {
  for (const HouseAdLook& l : kHouseAds)
    if (l.name == name) return &l;
  return nullptr;
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    float u = ((a >> sh) & 0xff) * (1 - t) + ((b >> sh) & 0xff) * t;
    out |= static_cast<uint32_t>(std::lround(u)) << sh;
  }
  return out;
}

void HouseAdPicture(Canvas& c, const HouseAdLook& l) {
  const float W = static_cast<float>(c.p.width), H = static_cast<float>(c.p.height);
  c.Each([&](int, int y) { return Mix(l.top, l.bottom, static_cast<float>(y) / H); });
  // The scene: a dusk sky, a sun, a road and the game's vehicle, in a rounded frame.
  const float ax = l.art.x * W, ay = l.art.y * H, aw = l.art.w * W, ah = l.art.h * H;
  const float acx = ax + aw / 2, acy = ay + ah / 2, round = std::min(aw, ah) * 0.08f;
  auto inArt = [&](float d, float x, float y) { return std::max(d, Box(x, y, acx, acy, aw / 2, ah / 2, round)); };
  c.Shape(0xff8a65ff, [&](float x, float y) { return inArt(Box(x, y, acx, acy, aw / 2, ah / 2, round), x, y); });
  c.Shape(0xffb74dff,
          [&](float x, float y) { return inArt(Box(x, y, acx, ay + ah * 0.22f, aw / 2, ah * 0.22f), x, y); });
  c.Shape(0xfff3e0ff,
          [&](float x, float y) { return inArt(Circle(x, y, ax + aw * 0.72f, ay + ah * 0.38f, ah * 0.14f), x, y); });
  c.Shape(0x5e35b1ff, [&](float x, float y) {  // hills on the horizon
    float hill = ay + ah * 0.55f - std::sin((x - ax) / aw * 9.0f) * ah * 0.05f;
    return inArt(hill - y, x, y);
  });
  const float roadTop = ay + ah * 0.62f;
  c.Shape(0x37474fff, [&](float x, float y) { return inArt(roadTop - y, x, y); });
  c.Shape(0xfafafaff, [&](float x, float y) {
    float lane = std::fabs(y - (roadTop + ah * 0.2f)) - ah * 0.018f;
    float dash = std::fabs(std::fmod(x - ax + aw, aw * 0.16f) - aw * 0.08f) - aw * 0.045f;
    return inArt(std::max(lane, dash), x, y);
  });
  // The vehicle, side on, standing on the road.
  const float u = std::min(aw / 2.4f, ah / 1.1f), base = roadTop + ah * 0.14f, vx = ax + aw * 0.46f;
  float bodyLen = l.vehicle == 2 ? 1.05f : 0.8f, bodyH = l.vehicle == 2 ? 0.34f : 0.16f;
  c.Shape(0x00000055, [&](float x, float y) {
    return inArt(Box(x, y, vx, base + u * 0.02f, u * bodyLen, u * 0.03f, u * 0.03f), x, y);
  });
  c.Shape(l.body, [&](float x, float y) {
    float body = Box(x, y, vx, base - u * (0.12f + bodyH / 2), u * bodyLen, u * bodyH / 2, u * 0.06f);
    float cabin = l.vehicle == 0   ? Box(x, y, vx - u * 0.08f, base - u * 0.42f, u * 0.38f, u * 0.12f, u * 0.1f)
                  : l.vehicle == 1 ? Box(x, y, vx - u * 0.45f, base - u * 0.5f, u * 0.3f, u * 0.2f, u * 0.06f)
                                   : 1e9f;
    float boom = l.vehicle == 1 ? Box(x, y, vx + u * 0.45f, base - u * 0.4f, u * 0.04f, u * 0.16f) : 1e9f;
    return inArt(std::min({body, cabin, boom}), x, y);
  });
  c.Shape(0xb3e5fcff, [&](float x, float y) {  // windows
    float d = 1e9f;
    if (l.vehicle == 0) d = Box(x, y, vx - u * 0.08f, base - u * 0.41f, u * 0.3f, u * 0.07f, u * 0.05f);
    if (l.vehicle == 1) d = Box(x, y, vx - u * 0.42f, base - u * 0.52f, u * 0.2f, u * 0.1f, u * 0.03f);
    if (l.vehicle == 2)
      for (int k = 0; k < 5; ++k)
        d = std::min(d, Box(x, y, vx - u * 0.76f + k * u * 0.36f, base - u * 0.37f, u * 0.13f, u * 0.08f, u * 0.02f));
    return inArt(d, x, y);
  });
  const float wheelDx = l.vehicle == 2 ? 0.7f : 0.52f;
  c.Shape(0x212121ff, [&](float x, float y) {
    return inArt(std::min(Circle(x, y, vx - u * wheelDx, base - u * 0.1f, u * 0.13f),
                          Circle(x, y, vx + u * wheelDx, base - u * 0.1f, u * 0.13f)),
                 x, y);
  });
  c.Shape(0xbdbdbdff, [&](float x, float y) {
    return inArt(std::min(Circle(x, y, vx - u * wheelDx, base - u * 0.1f, u * 0.06f),
                          Circle(x, y, vx + u * wheelDx, base - u * 0.1f, u * 0.06f)),
                 x, y);
  });
  // The button: a raised green pill with a darker lip, the words go on it. The
  // house ads lead nowhere, so they draw no button that would promise a tap.
  if (!*l.copy.button) return;
  const HouseAdCopy::Part& b = l.copy.buttonAt;
  const float bx = (b.x + b.w / 2) * W, by = (b.y + b.h / 2) * H, bw = b.w * W / 2, bh = b.h * H / 2;
  c.Shape(0x1b5e20ff, [&](float x, float y) { return Box(x, y, bx, by + bh * 0.16f, bw, bh, bh * 0.9f); });
  c.Shape(0x43a047ff, [&](float x, float y) { return Box(x, y, bx, by, bw, bh, bh * 0.9f); });
  c.Shape(0xffffff30,
          [&](float x, float y) { return std::max(Box(x, y, bx, by, bw, bh, bh * 0.9f), y - by + bh * 0.1f); });
}

const std::vector<std::pair<std::string_view, Draw>>& Table() {
  static const std::vector<std::pair<std::string_view, Draw>> t = {
      {"circle", [](Canvas& c) { c.Shape(0xffffffff, [](float x, float y) { return Circle(x, y, 64, 64, 62); }); }},
      {"ring", [](Canvas& c) { c.Shape(0xffffffff, [](float x, float y) { return Ring(x, y, 56, 6); }); }},
      {"rounded",
       [](Canvas& c) { c.Shape(0xffffffff, [](float x, float y) { return Box(x, y, 64, 64, 63, 63, 22); }); }},
      {"arrow_right", [](Canvas& c) { Arrow(c, 0); }},
      {"arrow_down", [](Canvas& c) { Arrow(c, 90); }},
      {"arrow_left", [](Canvas& c) { Arrow(c, 180); }},
      {"arrow_up", [](Canvas& c) { Arrow(c, 270); }},
      {"pedal",
       [](Canvas& c) {
         c.Shape(0x424242ff, [](float x, float y) { return Box(x, y, 64, 64, 40, 60, 12); });
         c.Shape(0x9e9e9eff, [](float x, float y) {
           float d = 1e9f;
           for (int k = 0; k < 5; ++k) d = std::min(d, Box(x, y, 64, 20.f + k * 22, 30, 5, 3));
           return d;
         });
       }},
      {"brake",
       [](Canvas& c) {
         c.Shape(0x424242ff, [](float x, float y) { return Box(x, y, 64, 64, 60, 44, 12); });
         c.Shape(0x9e9e9eff, [](float x, float y) { return Box(x, y, 64, 64, 48, 30, 8); });
       }},
      {"handbrake",
       [](Canvas& c) {
         c.Shape(0xc62828ff, [](float x, float y) { return Circle(x, y, 64, 64, 60); });
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Ring(x, y, 40, 6), std::max(Box(x, y, 58, 64, 7, 26), -Circle(x, y, 70, 54, 0)));
         });
         c.Shape(0xffffffff,
                 [](float x, float y) { return std::max(Ring(x - 6, y + 10, 12, 6), -Box(x, y, 50, 54, 8, 12)); });
       }},
      {"steering_wheel",
       [](Canvas& c) {
         c.Shape(0x263238ff, [](float x, float y) { return Ring(x, y, 54, 9); });
         c.Shape(0x263238ff, [](float x, float y) {
           return std::min({Box(x, y, 64, 64, 52, 7), Box(x, y, 64, 86, 7, 26), Circle(x, y, 64, 64, 16)});
         });
         c.Shape(0xe53935ff, [](float x, float y) { return Box(x, y, 64, 12, 5, 7); });
       }},
      {"joystick",
       [](Canvas& c) {
         c.Shape(0x00000060, [](float x, float y) { return Circle(x, y, 64, 64, 62); });
         c.Shape(0xffffffc0, [](float x, float y) { return Ring(x, y, 60, 3); });
       }},
      {"gear",
       [](Canvas& c) {
         c.Shape(0x37474fff, [](float x, float y) { return Box(x, y, 64, 64, 36, 62, 18); });
         c.Shape(0xeceff1ff, [](float x, float y) { return Box(x, y, 64, 64, 5, 50, 3); });
       }},
      {"lock",
       [](Canvas& c) {
         c.Shape(0x000000a0, [](float x, float y) { return Box(x, y, 64, 64, 63, 63, 12); });
         c.Shape(0xffc107ff, [](float x, float y) {
           return std::min(Box(x, y, 64, 78, 30, 24, 5), std::max(Ring(x, y + 18, 20, 6), y - 52));
         });
       }},
      {"star", [](Canvas& c) { c.Shape(0xffc107ff, [](float x, float y) { return Star(x, y, 0); }); }},
      // The parking rating: an earned star and one still to earn.
      {"star_full",
       [](Canvas& c) {
         c.Shape(0xb26a00ff, [](float x, float y) { return Star(x, y, 0); });
         c.Shape(0xffc107ff, [](float x, float y) { return Star(x, y, 7); });
         c.Shape(0xffe082ff, [](float x, float y) { return std::max(Star(x, y, 7), Circle(x, y, 50, 44, 22)); });
       }},
      {"star_empty",
       [](Canvas& c) {
         c.Shape(0x90a4aeff, [](float x, float y) { return Star(x, y, 0); });
         c.Shape(0x37474fff, [](float x, float y) { return Star(x, y, 7); });
       }},
      {"coin",
       [](Canvas& c) {
         c.Shape(0xf9a825ff, [](float x, float y) { return Circle(x, y, 64, 64, 60); });
         c.Shape(0xffd54fff, [](float x, float y) { return Circle(x, y, 64, 64, 46); });
         c.Shape(0xf9a825ff, [](float x, float y) { return Box(x, y, 64, 64, 8, 30, 3); });
       }},
      {"home",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Triangle(x, y, 64, 12, 10, 62, 118, 62), Box(x, y, 64, 86, 38, 30));
         });
         c.Shape(0x1e88e5ff, [](float x, float y) { return Box(x, y, 64, 98, 12, 18); });
       }},
      {"pause",
       [](Canvas& c) {
         c.Shape(0xffffffff,
                 [](float x, float y) { return std::min(Box(x, y, 42, 64, 14, 48, 4), Box(x, y, 86, 64, 14, 48, 4)); });
       }},
      {"play",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) { return Triangle(x, y, 30, 14, 30, 114, 112, 64); });
       }},
      {"next",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Triangle(x, y, 16, 18, 16, 110, 72, 64), Triangle(x, y, 62, 18, 62, 110, 118, 64));
         });
       }},
      {"restart",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) { return std::max(Ring(x, y, 42, 9), -Box(x, y, 96, 40, 20, 22)); });
         c.Shape(0xffffffff, [](float x, float y) { return Triangle(x, y, 86, 6, 86, 54, 118, 30); });
       }},
      {"sound_on",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Box(x, y, 30, 64, 14, 18), Triangle(x, y, 20, 64, 66, 18, 66, 110));
         });
         c.Shape(0xffffffff, [](float x, float y) {
           return std::max(std::min(Ring(x - 12, y, 28, 5), Ring(x - 12, y, 46, 5)), 78 - x);
         });
       }},
      {"sound_off",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Box(x, y, 30, 64, 14, 18), Triangle(x, y, 20, 64, 66, 18, 66, 110));
         });
         c.Shape(0xe53935ff, [](float x, float y) {
           float u = (x - 96) * 0.7071f, v = (y - 64) * 0.7071f;
           return std::min(Box(u - v, u + v, 0, 0, 22, 5), Box(u + v, v - u, 0, 0, 22, 5));
         });
       }},
      {"close",
       [](Canvas& c) {
         c.Shape(0xe53935ff, [](float x, float y) { return Circle(x, y, 64, 64, 60); });
         c.Shape(0xffffffff, [](float x, float y) {
           float u = (x - 64) * 0.7071f, v = (y - 64) * 0.7071f;
           return std::min(Box(u - v, u + v, 0, 0, 34, 7), Box(u + v, v - u, 0, 0, 34, 7));
         });
       }},
      {"check",
       [](Canvas& c) {
         c.Shape(0x43a047ff, [](float x, float y) { return Circle(x, y, 64, 64, 60); });
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Box((x - y) * 0.7071f + 64, (x + y) * 0.7071f - 26, 44, 64, 7, 22),
                           Box((x + y) * 0.7071f - 26, (y - x) * 0.7071f + 64, 70, 60, 8, 34));
         });
       }},
      {"asphalt",
       [](Canvas& c) {
         uint32_t s = 12345;
         c.Each([&](int, int) {
           s = s * 1103515245u + 12345u;
           uint32_t g = 70 + (s >> 16) % 18;
           return (g << 24) | (g << 16) | ((g + 4) << 8) | 0xff;
         });
       }},
      {"grass",
       [](Canvas& c) {
         uint32_t s = 777;
         c.Each([&](int, int) {
           s = s * 1103515245u + 12345u;
           uint32_t g = 110 + (s >> 16) % 40;
           return ((g / 3) << 24) | (g << 16) | ((g / 4) << 8) | 0xff;
         });
       }},
      {"checker",
       [](Canvas& c) { c.Each([](int x, int y) { return ((x / 16 + y / 16) % 2) ? 0xffffffffu : 0x212121ffu; }); }},
      {"stripes",
       [](Canvas& c) { c.Each([](int x, int y) { return ((x + y) / 16 % 2) ? 0xfdd835ffu : 0x212121ffu; }); }},
  };
  return t;
}

void CarCard(Canvas& c, uint32_t h) {
  c.Shape(0xffffffff, [](float x, float y) { return Box(x, y, 64, 64, 62, 62, 14); });
  uint32_t body = HueColor(h);
  c.Shape(body, [](float x, float y) { return std::min(Box(x, y, 64, 74, 52, 14, 8), Box(x, y, 60, 56, 30, 12, 10)); });
  c.Shape(0x90caf9ff, [](float x, float y) { return Box(x, y, 60, 56, 22, 7, 4); });
  c.Shape(0x212121ff, [](float x, float y) { return std::min(Circle(x, y, 36, 90, 11), Circle(x, y, 92, 90, 11)); });
  c.Shape(0xbdbdbdff, [](float x, float y) { return std::min(Circle(x, y, 36, 90, 5), Circle(x, y, 92, 90, 5)); });
}

void Flag(Canvas& c) {
  c.Shape(0x5d4037ff, [](float x, float y) { return Box(x, y, 20, 64, 4, 60); });
  c.Each([](int x, int y) -> uint32_t {
    if (x < 26 || x > 120 || y < 10 || y > 70) return 0;
    return ((x - 26) / 16 + (y - 10) / 15) % 2 ? 0xffffffffu : 0x212121ffu;
  });
}

// Names in families: "sign/stop" or "sign_stop", "rim_sport", "car_3", ...
bool Family(std::string_view name, std::string_view family, std::string_view& rest) {
  if (name.size() <= family.size() + 1 || name.substr(0, family.size()) != family) return false;
  char sep = name[family.size()];
  if (sep != '/' && sep != '_') return false;
  rest = name.substr(family.size() + 1);
  return true;
}

uint32_t TrailingNumber(std::string_view s) {
  uint32_t n = 0, mul = 1;
  for (size_t i = s.size(); i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9'; --i, mul *= 10) n += (s[i - 1] - '0') * mul;
  return n;
}

}  // namespace

const HouseAdCopy* HouseAdCopyFor(std::string_view name) {
  const HouseAdLook* l = HouseAdLookFor(name);
  return l ? &l->copy : nullptr;
}

Picture DrawPicture(std::string_view name) {
  if (const HouseAdLook* l = HouseAdLookFor(name)) {
    Canvas c(l->width, l->height);
    HouseAdPicture(c, *l);
    return std::move(c.p);
  }
  for (auto& [n, draw] : Table())
    if (n == name) {
      Canvas c;
      draw(c);
      return std::move(c.p);
    }
  std::string_view rest;
  Canvas c;
  if (Family(name, "sign", rest)) {
    return DrawSign(rest);
  } else if (Family(name, "rim", rest)) {
    Rim(c, static_cast<int>(std::isdigit(static_cast<unsigned char>(rest[0])) ? TrailingNumber(rest)
                                                                              : Hash(rest) % 6 + 1));
  } else if (Family(name, "car", rest) || Family(name, "rival", rest)) {
    CarCard(c, TrailingNumber(rest) * 3 + (name[0] == 'r' ? 1 : 0));
  } else if (Family(name, "race", rest)) {
    if (rest.starts_with("checkpoint")) Flag(c);
    else CarCard(c, TrailingNumber(rest) * 3 + 1);
  } else if (Family(name, "icon", rest) || (Family(name, "promo", rest) && rest.starts_with("icon"))) {
    uint32_t h = Hash(name);
    c.Shape(HueColor(h), [](float x, float y) { return Box(x, y, 64, 64, 62, 62, 24); });
    c.Shape(0xffffffff,
            [](float x, float y) { return std::min(Box(x, y, 64, 70, 40, 14, 6), Box(x, y, 60, 52, 20, 12, 6)); });
    c.Shape(0x212121ff, [](float x, float y) { return std::min(Circle(x, y, 38, 86, 9), Circle(x, y, 90, 86, 9)); });
  } else if (Family(name, "ad", rest) || Family(name, "promo", rest) || name == "splash") {
    Canvas wide(256, 144);
    HouseAd(wide, name);
    return std::move(wide.p);
  } else {
    return {};
  }
  return std::move(c.p);
}

}  // namespace front
