/*
 * Turns a picture's name into pixels. A table built on first use maps each exact name to a recipe,
 * and asking for a name runs its recipe on a fresh canvas and hands the pixels over; house ads,
 * signs and promotion ads go to their own drawing functions instead. Recipes work mostly in a
 * square 128 units wide with y downwards: each shape is a signed distance, negative inside, and is
 * painted over the shapes before it. So min joins shapes, max intersects them, max with a negated
 * distance cuts a hole, and the order of the calls is the order of the layers.
 */
#include "platform/front/art/pictures.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "platform/front/art/canvas.h"
#include "platform/front/art/house_ads.h"
#include "platform/front/art/signs.h"

namespace front {

using namespace art;

namespace {

using Draw = std::function<void(Canvas&)>;

// Draws one arrow pointing right and turns it by rotating each sample point into the arrow's own
// frame. As y runs down, positive angles turn clockwise on screen: at 90 degrees u becomes y - 64,
// so the tip at u = 50 lands at y = 114, the bottom.
void Arrow(Canvas& c, float angleDeg) {
  float a = angleDeg * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
  c.Shape(0xffffffff, [&](float x, float y) {
    float u = (x - 64) * ca + (y - 64) * sa, v = -(x - 64) * sa + (y - 64) * ca;  // u along the arrow
    float head = Triangle(u, v, 50, 0, 5, -40, 5, 40);
    // The shaft ends at u = 6 and the head starts at u = 5; the overlap keeps a soft seam from
    // showing between them.
    float shaft = Box(u, v, -20, 0, 26, 13);
    return std::min(head, shaft);
  });
}

// A garage rim's face, after its model's pattern and finish: spokes from the
// hub to the barrel, `twist` turning their outer ends, `fork` splitting each,
// `star` tapering them to points, `cross` sweeping each both ways; or a pressed
// disc with round windows.
struct RimLook {
  // Colours are 0xRRGGBBAA.
  uint32_t face, shade;  // the metal, and its darker side for the lip and barrel
  // Not read when `holes` is above 0. A look without holes needs at least one spoke, since the
  // spacing is a full turn divided by this.
  int spokes = 5;
  // `width` is half the spoke's thickness in canvas units, while `twist` and `fork` are radians
  // reached at the barrel's edge.
  float width = 6, twist = 0, fork = 0;
  bool star = false, cross = false;
  // Above 0 this selects the pressed disc, and the spoke fields are then ignored.
  int holes = 0;
  float lip = 4;  // the outer rim's half width: a deep dish shows a wide lip
};

// In step with the rim models, in the garage's order.
const RimLook kRimLooks[] = {
    {.face = 0xcfd3dbff, .shade = 0x7d828cff, .spokes = 5, .width = 9},                    // silver
    {.face = 0xf8f9fcff, .shade = 0x5a6070ff, .spokes = 5, .width = 3.5f, .fork = 0.3f},   // chrome, forked
    {.face = 0x5d6169ff, .shade = 0x2c2e33ff, .spokes = 6, .width = 8, .star = true},      // gunmetal star
    {.face = 0xf0f0ecff, .shade = 0x9a9a94ff, .spokes = 0, .holes = 8},                    // white steel disc
    {.face = 0xb8804cff, .shade = 0x6b4526ff, .spokes = 10, .width = 2.8f},                // bronze, ten spokes
    {.face = 0xebc25cff, .shade = 0x8a6a20ff, .spokes = 7, .width = 4.5f, .twist = 0.7f},  // gold, swept
    {.face = 0xf2f3f7ff,
     .shade = 0x50545eff,
     .spokes = 6,
     .width = 2.6f,
     .twist = 0.55f,
     .cross = true,
     .lip = 8},  // lattice
};

// Paints from the back forwards: tyre, dark barrel, then disc or spokes, then lip and hub. The lip
// and hub come last because they cover the rough ends of the spokes.
void Rim(Canvas& c, const RimLook& k) {
  constexpr float kTwoPi = 6.2831853f, kBarrel = 44, kHub = 10;
  c.Shape(0x1b1b1bff, [](float x, float y) { return Circle(x, y, 64, 64, 62); });
  c.Shape(0x0e0e10ff, [](float x, float y) { return Circle(x, y, 64, 64, kBarrel); });  // the barrel's depth
  // Distance to the nearest spoke, its outer end turned by `twist`.
  auto spoke = [&](float x, float y, float twist) {
    // t runs from 0 at the hub to 1 at the barrel and stays clamped outside that span, so twist
    // and taper stop growing there.
    float a = std::atan2(y - 64, x - 64), r = std::hypot(x - 64, y - 64),
          t = std::clamp((r - kHub) / (kBarrel - kHub), 0.f, 1.f);
    // Subtracting the twist in proportion to t bends the spoke's centre line: straight at the hub,
    // turned by the full `twist` at the barrel.
    float sector = kTwoPi / k.spokes, along = a - twist * t;
    // The signed angle to the nearest spoke, at most half a sector either way. With 6 spokes, 50
    // degrees gives -10, as the nearest spoke is at 60. It also holds for the negative angles
    // atan2 returns, so no seam appears where they wrap.
    float d = std::remainder(along, sector);
    // A star spoke of width 8 goes from 9.2 at the hub to 1.2 at the barrel; the extra 0.15 keeps
    // the tip from vanishing.
    float w = k.star ? k.width * (1.15f - t) : k.width;
    // Folding the angle with fabs lets one offset serve both tines. It grows from 0 at t = 0.2 to
    // the full `fork` at t = 1, so the spoke stays whole near the hub; a fork of 0.3 puts each
    // tine about 13 units off centre at radius 44.
    if (k.fork > 0 && t > 0.2f)
      d = std::fabs(d) - k.fork * (t - 0.2f) / 0.8f;  // the two tines part towards the lip (radians)
    // Angle times radius is arc length, which keeps a spoke equally thick along its length instead
    // of widening like a slice of pie.
    return std::fabs(d) * r - w;
  };
  // The disc has to branch off before any call to `spoke`, as its look has 0 spokes and the sector
  // would be a division by zero.
  if (k.holes > 0) {
    c.Shape(k.face, [&](float x, float y) {
      float disc = Circle(x, y, 64, 64, kBarrel);
      // Starts as "far outside", so the first window always wins the min.
      float win = 1e9f;
      for (int i = 0; i < k.holes; ++i) {
        float a = kTwoPi * i / k.holes;
        // Windows of radius 7 sit on a circle of radius 28. With 8 of them the centres are about
        // 21 units apart, leaving some 7 units of metal between neighbours.
        win = std::min(win, Circle(x, y, 64 + 28 * std::cos(a), 64 + 28 * std::sin(a), 7));
      }
      // Cuts the windows out of the disc, so the dark barrel painted earlier shows through.
      return std::max(disc, -win);
    });
    c.Shape(k.shade, [](float x, float y) { return Ring(x, y, 18, 1.5f); });
  } else {
    c.Shape(k.shade, [&](float x, float y) {  // each spoke's shaded side, a little offset
      float r = std::hypot(x - 64, y - 64);
      // Sampling 1.5 units up and left moves the shape down and right. The second sweep, with the
      // twist reversed, makes the lattice; without `cross`, 1e9 leaves the min unchanged.
      float d = std::min(spoke(x - 1.5f, y - 1.5f, k.twist), k.cross ? spoke(x - 1.5f, y - 1.5f, -k.twist) : 1e9f);
      // The spoke distance has no outer end, so anything past the barrel is forced outside. The
      // radius is the unshifted one, which keeps the shaded side within the barrel too.
      return r > kBarrel ? 1.f : d;
    });
    c.Shape(k.face, [&](float x, float y) {
      float r = std::hypot(x - 64, y - 64);
      float d = std::min(spoke(x, y, k.twist), k.cross ? spoke(x, y, -k.twist) : 1e9f);
      return r > kBarrel ? 1.f : d;
    });
  }
  // The shade ring starts at radius 42.5 whatever the lip, so it hides the hard cut of the spokes
  // at 44. The face ring over it is narrower and pushed outwards by 0.8, leaving the thicker dark
  // line on the inner side.
  c.Shape(k.shade, [&](float x, float y) { return Ring(x, y, kBarrel + k.lip / 2, k.lip / 2 + 1.5f); });
  c.Shape(k.face, [&](float x, float y) { return Ring(x, y, kBarrel + k.lip / 2 + 0.8f, k.lip / 2); });
  // Close to the centre every point counts as spoke, and this cap covers that merged patch.
  c.Shape(k.face, [](float x, float y) { return Circle(x, y, 64, 64, kHub + 3); });
  c.Shape(k.shade, [](float x, float y) { return Circle(x, y, 64, 64, 5); });
}

// The pictures with a name of their own.
const std::vector<std::pair<std::string_view, Draw>>& Singles() {
  // Built on the first call and kept for the rest of the run. The keys are views of string
  // literals, so they stay valid.
  static const std::vector<std::pair<std::string_view, Draw>> t = {
      // A car's shadow seen from above, for cars far off: dark in the middle,
      // fading to nothing at the edge.
      {"blob_shadow",
       [](Canvas& c) {
         c.Each([](int x, int y) {
           float d = Box(x + 0.5f, y + 0.5f, 64, 64, 40, 40, 28);
           // Full strength from 24 units inside the box's edge, nothing from 18 units outside it.
           // The box's sides lie 24 units from the picture's border, so the fade is over about 6
           // units before it and no straight edge shows.
           float a = std::clamp((18 - d) / 42, 0.0f, 1.0f);
           // Smooths the ramp at both ends. Only the lowest byte is set, which means black with
           // this alpha: a = 0.5 gives 128.
           return static_cast<uint32_t>(std::lround(a * a * (3 - 2 * a) * 255));
         });
       }},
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
           // Five ribs, 22 units apart, centred at y = 20, 42, 64, 86 and 108.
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
         // Ring is centred on (64, 64), so shifting the sample moves it: x - 6 and y + 10 put its
         // centre at (70, 54). The box trims its left side where it meets the stem.
         c.Shape(0xffffffff,
                 [](float x, float y) { return std::max(Ring(x - 6, y + 10, 12, 6), -Box(x, y, 50, 54, 8, 12)); });
       }},
      // Dark outline, mid-grey wheel and a light rim: it reads on dark asphalt and on pale ground.
      {"steering_wheel",
       [](Canvas& c) {
         // `grow` fattens all three parts alike, so the same shape serves as the outline at 3 and
         // as the wheel itself at 0.
         auto spokes = [](float x, float y, float grow) {
           return std::min({Box(x, y, 64, 64, 49 + grow, 6 + grow), Box(x, y, 64, 85, 6 + grow, 24 + grow),
                            Circle(x, y, 64, 64, 15 + grow)});
         };
         c.Shape(0x000000b8, [&](float x, float y) { return std::min(Ring(x, y, 51, 11), spokes(x, y, 3)); });
         c.Shape(0x455a64ff, [](float x, float y) { return Ring(x, y, 51, 8); });
         c.Shape(0xb0bec5ff, [](float x, float y) { return Ring(x, y, 44.5f, 1.1f); });  // a faint inner edge
         c.Shape(0x455a64ff, [&](float x, float y) { return spokes(x, y, 0); });
         c.Shape(0xeceff1ff, [](float x, float y) { return Ring(x, y, 57.5f, 1.6f); });  // the light outer edge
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
         // Both rating stars use the same two outlines, so a star keeps its size and border when
         // it changes from empty to full.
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
      // A chance left, as the HUD counts them.
      {"heart",
       [](Canvas& c) {
         c.Shape(0xef5350ff, [](float x, float y) {
           // |x| + |y| grows 1.414 times as fast as true distance across a slanted side; the
           // factor 0.7071 undoes that, so this edge is as soft as the circles'.
           const float point = (std::fabs(x - 64) + std::fabs(y - 70) - 44) *
                               0.7071f;  // the lower half, a square on end
           return std::min({Circle(x, y, 42, 50, 26), Circle(x, y, 86, 50, 26), point});
         });
       }},
      // The camera button: a camera body and its lens.
      {"camera",
       [](Canvas& c) {
         c.Shape(0xffffffff,
                 [](float x, float y) { return std::min(Box(x, y, 64, 70, 50, 32, 8), Box(x, y, 48, 34, 16, 8, 3)); });
         c.Shape(0x263238ff, [](float x, float y) { return Circle(x, y, 64, 70, 20); });
         c.Shape(0x90caf9ff, [](float x, float y) { return Circle(x, y, 64, 70, 11); });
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
         // The box opens a gap at the ring's upper right, and the triangle below fills it as the
         // arrow's head.
         c.Shape(0xffffffff, [](float x, float y) { return std::max(Ring(x, y, 42, 9), -Box(x, y, 96, 40, 20, 22)); });
         c.Shape(0xffffffff, [](float x, float y) { return Triangle(x, y, 86, 6, 86, 54, 118, 30); });
       }},
      {"sound_on",
       [](Canvas& c) {
         c.Shape(0xffffffff, [](float x, float y) {
           return std::min(Box(x, y, 30, 64, 14, 18), Triangle(x, y, 20, 64, 66, 18, 66, 110));
         });
         c.Shape(0xffffffff, [](float x, float y) {
           // Both waves are rings centred at x = 76, and 78 - x keeps just their right-hand parts.
           // The larger one reaches x = 127, barely inside the canvas.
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
           // u - v and u + v are the point's coordinates turned by 45 degrees, so two upright
           // boxes become the arms of a cross.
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
           // The same 45-degree turn, but with boxes placed around 64: x + y at the centre gives
           // 90.5 after scaling, and taking off 26 brings it back to about 64.
           return std::min(Box((x - y) * 0.7071f + 64, (x + y) * 0.7071f - 26, 44, 64, 7, 22),
                           Box((x + y) * 0.7071f - 26, (y - x) * 0.7071f + 64, 70, 60, 8, 34));
         });
       }},
      {"asphalt",
       [](Canvas& c) {
         uint32_t s = 12345;
         c.Each([&](int, int) {
           // A fixed seed makes the same texture on every run. The sequence relies on unsigned
           // wraparound, and the high bits are used because the low ones of such a generator
           // repeat quickly. Grey runs from 70 to 87, with blue 4 higher.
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
           // Green runs from 110 to 149; red and blue are fractions of it, so the speckles vary in
           // brightness and hardly in hue.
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

// `h` affects only the body colour, so equal values give identical cards.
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
    // The cloth starts at x = 26, clear of the pole, which ends at x = 24.
    if (x < 26 || x > 120 || y < 10 || y > 70) return 0;
    return ((x - 26) / 16 + (y - 10) / 15) % 2 ? 0xffffffffu : 0x212121ffu;
  });
}

// The colour comes from the whole name, number included, so it does not depend on the order in
// which icons are asked for.
void PromoIcon(Canvas& c, std::string_view name) {
  c.Shape(HueColor(Hash(name)), [](float x, float y) { return Box(x, y, 64, 64, 62, 62, 24); });
  c.Shape(0xffffffff,
          [](float x, float y) { return std::min(Box(x, y, 64, 70, 40, 14, 6), Box(x, y, 60, 52, 20, 12, 6)); });
  c.Shape(0x212121ff, [](float x, float y) { return std::min(Circle(x, y, 38, 86, 9), Circle(x, y, 90, 86, 9)); });
}

// Numbered names as the shipped scenes and prefabs use them: the garage's
// car and rival cards, the race's rivals and checkpoints, the promotions'
// banners and app icons. (The picture test reads every name the data gives.)
constexpr int kCarCards = 7, kRivalCards = 5, kRaceRivals = 6, kCheckpoints = 5, kBanners = 3, kPromoIcons = 46;
// The garage's rims, in the order of their models (kRimLooks).
constexpr std::string_view kRims[] = {"classic", "sport", "spokes", "turbine", "mesh", "star", "chrome"};
// A design added to one table alone stops the build. This compares only the counts; the order has
// to be kept by hand.
static_assert(std::size(kRims) == std::size(kRimLooks));

using Make = std::function<Picture()>;

// Wraps a drawing into a recipe that starts from a new canvas on each call, so no call sees
// another's pixels. The move is needed because returning a member of a local would otherwise copy
// the whole buffer.
Make OnCanvas(Draw d) {
  return [d = std::move(d)] {
    Canvas c;
    d(c);
    return std::move(c.p);
  };
}

// Every name drawn, exactly: anything else draws nothing.
const std::unordered_map<std::string, Make>& Names() {
  // Stores recipes only; nothing is drawn while the table is built.
  static const std::unordered_map<std::string, Make> names = [] {
    std::unordered_map<std::string, Make> m;
    // emplace keeps the first entry when a name comes twice, so a later duplicate is silently
    // dropped.
    auto add = [&](std::string name, Make make) { m.emplace(std::move(name), std::move(make)); };
    for (auto& [n, draw] : Singles()) add(std::string(n), OnCanvas(draw));
    for (const char* n : {"house_banner", "house_rectangle", "house_interstitial", "house_rewarded", "house_appopen"})
      add(n, [n] { return DrawHouseAd(n); });
    // The recipe keeps just a view of the kind, which holds because SignKinds() lists string
    // literals.
    for (std::string_view kind : SignKinds()) add("sign/" + std::string(kind), [kind] { return DrawSign(kind); });
    for (size_t i = 0; i < std::size(kRims); ++i)
      add("rim_" + std::string(kRims[i]), OnCanvas([&look = kRimLooks[i]](Canvas& c) { Rim(c, look); }));
    // Adds family1 to familyN, counting from 1. `twoDigits` pads numbers below 10, giving
    // "promo/icon07" but "car_7". The recipe copies the drawing, the number and the name, since
    // the loop's own variables are gone by the time it runs.
    auto numbered = [&](const std::string& family, int count, bool twoDigits, auto draw) {
      for (int i = 1; i <= count; ++i) {
        std::string n = family + (twoDigits && i < 10 ? "0" : "") + std::to_string(i);
        add(n, OnCanvas([=](Canvas& c) { draw(c, i, n); }));
      }
    };
    // Multiples of 3 here and multiples plus 1 for the rivals, so the two families never share a
    // colour number.
    numbered("car_", kCarCards, false, [](Canvas& c, int i, const std::string&) { CarCard(c, i * 3); });
    numbered("rival_", kRivalCards, false, [](Canvas& c, int i, const std::string&) { CarCard(c, i * 3 + 1); });
    // The same formula as the rival cards, so a rival looks the same in the garage and in the
    // race: number 2 gets 7 in both.
    numbered("race/rival", kRaceRivals, false, [](Canvas& c, int i, const std::string&) { CarCard(c, i * 3 + 1); });
    numbered("race/checkpoint", kCheckpoints, false, [](Canvas& c, int, const std::string&) { Flag(c); });
    numbered("promo/icon", kPromoIcons, true, [](Canvas& c, int, const std::string& n) { PromoIcon(c, n); });
    for (int i = 1; i <= kBanners; ++i) {
      std::string n = "promo/banner" + std::to_string(i);
      add(n, [n] { return DrawPromoAd(n); });
    }
    add("splash", [] { return DrawPromoAd("splash"); });
    return m;
  }();
  return names;
}

}  // namespace

// Draws anew on every call, as no finished picture is kept. An unknown name gives an empty
// Picture, not an error; case and zero padding must match exactly.
Picture DrawPicture(std::string_view name) {
  auto it = Names().find(std::string(name));
  return it == Names().end() ? Picture{} : it->second();
}

}  // namespace front
