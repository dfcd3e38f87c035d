/*
 * Paints advertising pictures into RGBA pixels and supplies the wording that belongs with them.
 * DrawHouseAd and HouseAdCopyFor look the name up in the same constant table, so a picture and its
 * copy come from one entry and must be asked for by the same name. DrawPromoAd bypasses the table
 * and derives its colours from a hash, so it accepts any name. Shapes land on a Canvas in call
 * order, later ones over earlier ones, which makes the order of the drawing calls part of the
 * result. The title and tagline are not painted here; only their text and places are handed out.
 */
#include "platform/front/art/house_ads.h"

#include "platform/front/art/canvas.h"

namespace front {

using namespace art;

namespace {

// ---- the local ad network's house ads: other games of ours, advertised.

struct HouseAdLook {
  // The lookup key, compared exactly; the first match wins, so names in the table must be unique.
  std::string_view name;
  int width, height;
  // Colours are 0xRRGGBBAA, with alpha in the low byte.
  uint32_t top, bottom;   // the backdrop's gradient
  uint32_t body;          // the advertised game's vehicle
  int vehicle;            // 0 sports car, 1 tow truck, 2 bus
  HouseAdCopy::Part art;  // where the road scene goes
  HouseAdCopy copy;
};

// Landscape full-screen ads share one arrangement: the scene left, the words right.
constexpr HouseAdCopy::Part kWideArt{0.03f, 0.1f, 0.5f, 0.8f};
// Fractions of the picture's width and height. The scene ends at 0.03 + 0.5 = 0.53 and the words
// start at 0.56: at 768 pixels wide, about 407 and 430, so they don't touch.
constexpr HouseAdCopy::Part kWideTitle{0.56f, 0.2f, 0.41f, 0.15f}, kWideTagline{0.56f, 0.37f, 0.41f, 0.08f},
    kWideButton{0.6f, 0.56f, 0.33f, 0.15f};

// Entries are filled by position, so they must follow the field order of HouseAdLook; swapping two
// colours would still compile.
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

// Blends each 8-bit channel, alpha included, from a (t = 0) to b (t = 1). Keep t within 0 to 1, or
// a channel can spill into its neighbour. Example: 0x0d and 0x1c at t = 0.5 give 20.5, rounded to
// 21.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    float u = ((a >> sh) & 0xff) * (1 - t) + ((b >> sh) & 0xff) * t;
    out |= static_cast<uint32_t>(std::lround(u)) << sh;
  }
  return out;
}

// Everything is placed by fractions of the canvas, so one routine serves both the 640x100 strip
// and the 768x432 screens.
void HouseAdPicture(Canvas& c, const HouseAdLook& l) {
  const float W = static_cast<float>(c.p.width), H = static_cast<float>(c.p.height);
  c.Each([&](int, int y) { return Mix(l.top, l.bottom, static_cast<float>(y) / H); });
  // The scene: a dusk sky, a sun, a road and the game's vehicle, in a rounded frame.
  const float ax = l.art.x * W, ay = l.art.y * H, aw = l.art.w * W, ah = l.art.h * H;
  const float acx = ax + aw / 2, acy = ay + ah / 2, round = std::min(aw, ah) * 0.08f;
  // The larger of two distances is the overlap of two shapes, so this clips whatever is drawn to
  // the rounded frame.
  auto inArt = [&](float d, float x, float y) { return std::max(d, Box(x, y, acx, acy, aw / 2, ah / 2, round)); };
  c.Shape(0xff8a65ff, [&](float x, float y) { return inArt(Box(x, y, acx, acy, aw / 2, ah / 2, round), x, y); });
  c.Shape(0xffb74dff,
          [&](float x, float y) { return inArt(Box(x, y, acx, ay + ah * 0.22f, aw / 2, ah * 0.22f), x, y); });
  c.Shape(0xfff3e0ff,
          [&](float x, float y) { return inArt(Circle(x, y, ax + aw * 0.72f, ay + ah * 0.38f, ah * 0.14f), x, y); });
  c.Shape(0x5e35b1ff, [&](float x, float y) {  // hills on the horizon
    // The ridge swings between 0.50 and 0.60 of the scene's height and everything below it is
    // filled; the road, drawn next from 0.62 down, covers the rest.
    float hill = ay + ah * 0.55f - std::sin((x - ax) / aw * 9.0f) * ah * 0.05f;
    return inArt(hill - y, x, y);
  });
  const float roadTop = ay + ah * 0.62f;
  c.Shape(0x37474fff, [&](float x, float y) { return inArt(roadTop - y, x, y); });
  c.Shape(0xfafafaff, [&](float x, float y) {
    float lane = std::fabs(y - (roadTop + ah * 0.2f)) - ah * 0.018f;
    // Dashes repeat every 0.16 of the scene's width and are 0.09 long. Adding aw keeps the fmod
    // operand positive for pixels left of the scene.
    float dash = std::fabs(std::fmod(x - ax + aw, aw * 0.16f) - aw * 0.08f) - aw * 0.045f;
    return inArt(std::max(lane, dash), x, y);
  });
  // The vehicle, side on, standing on the road.
  const float u = std::min(aw / 2.4f, ah / 1.1f), base = roadTop + ah * 0.14f, vx = ax + aw * 0.46f;
  // Vehicle sizes are in units of u, which is 160 pixels for the wide ads (384 / 2.4). bodyLen is
  // a half length but bodyH a full height: the bus is 336 by about 54 pixels.
  float bodyLen = l.vehicle == 2 ? 1.05f : 0.8f, bodyH = l.vehicle == 2 ? 0.34f : 0.16f;
  c.Shape(0x00000055, [&](float x, float y) {
    return inArt(Box(x, y, vx, base + u * 0.02f, u * bodyLen, u * 0.03f, u * 0.03f), x, y);
  });
  c.Shape(l.body, [&](float x, float y) {
    float body = Box(x, y, vx, base - u * (0.12f + bodyH / 2), u * bodyLen, u * bodyH / 2, u * 0.06f);
    // The smallest distance joins the parts into one outline; 1e9 stands for a part this vehicle
    // lacks, so it never wins.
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
    // Five windows, 0.36u apart, spanning -0.89u to 0.81u around vx, within the bus body's 1.05u
    // either way.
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

}  // namespace

// The same name gives the same picture. The hash picks two of eight palette entries: h = 10 takes
// entries 2 and 4, while h = 3 takes entry 3 twice and leaves a flat backdrop.
Picture DrawPromoAd(std::string_view name) {
  Canvas c(256, 144);
  uint32_t h = Hash(name);
  uint32_t a = HueColor(h), b = HueColor(h / 8 + 3);
  c.Each([&](int x, int y) {
    // A diagonal blend; the bottom right pixel reaches only (255 + 143) / 512, about 0.78 of the
    // way to b.
    float t = static_cast<float>(x + y) / (2 * c.p.width);
    auto mix = [&](int sh) {
      float u = ((a >> sh) & 0xff) * (1 - t) + ((b >> sh) & 0xff) * t;
      return static_cast<uint32_t>(u) << sh;
    };
    return mix(24) | mix(16) | mix(8) | 0xff;
  });
  // A car silhouette and a big "play" badge.
  float w = static_cast<float>(c.p.width), hh = static_cast<float>(c.p.height);
  // Both boxes go into one Shape because the colour is translucent: drawn separately, their
  // overlap would show as a denser patch.
  c.Shape(0xffffffe0, [&](float x, float y) {
    return std::min(Box(x, y, w * 0.5f, hh * 0.62f, w * 0.32f, hh * 0.09f, 8),
                    Box(x, y, w * 0.46f, hh * 0.5f, w * 0.17f, hh * 0.08f, 10));
  });
  c.Shape(0x212121ff, [&](float x, float y) {
    return std::min(Circle(x, y, w * 0.32f, hh * 0.72f, hh * 0.07f), Circle(x, y, w * 0.68f, hh * 0.72f, hh * 0.07f));
  });
  c.Shape(0x43a047ff, [&](float x, float y) { return Box(x, y, w * 0.5f, hh * 0.88f, w * 0.3f, hh * 0.07f, 12); });
  // A member of a local is not moved implicitly on return; std::move avoids copying the pixels.
  return std::move(c.p);
}

Picture DrawHouseAd(std::string_view name) {
  const HouseAdLook* l = HouseAdLookFor(name);
  // An unknown name yields a default Picture, before the canvas needs a size from the entry.
  if (!l) return {};
  Canvas c(l->width, l->height);
  HouseAdPicture(c, *l);
  return std::move(c.p);
}

// The result points into the constant table: it stays valid while the program runs and must not be
// freed. Unknown names give nullptr.
const HouseAdCopy* HouseAdCopyFor(std::string_view name) {
  const HouseAdLook* l = HouseAdLookFor(name);
  return l ? &l->copy : nullptr;
}

}  // namespace front
