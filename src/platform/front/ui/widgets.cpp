/*
 * Paints laid-out widgets into an ImGui draw list, back to front in the order given, fetching
 * textures from the renderer on the way. The components on a widget's object decide what is added:
 * its pressed or disabled look is worked out first and sets box and colours, then pictures and
 * controls go down, and the caption last. Text is measured by one routine that painting and layout
 * checks share. The tests for shown pictures and for a hidden 3D view draw nothing, but they
 * mirror the painting rules and must change with them.
 */
#include "platform/front/ui/widgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/catalogue.h"
#include "platform/engine/components.h"
#include "platform/engine/tuning.h"
#include "platform/front/render/renderer.h"
#include "platform/vehicle/vehicle.h"

namespace front {

namespace {

// Dimming scales red, green and blue but not opacity, which has its own factor. Each product is
// clamped before rounding, so 0.5 gives 128 and 1.3 gives 255 instead of spilling into the next
// packed channel.
ImU32 Col(const eng::Color& c, float dim = 1, float alpha = 1) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return IM_COL32(ch(c.r * dim), ch(c.g * dim), ch(c.b * dim), ch(c.a * alpha));
}

ImTextureID TexId(unsigned t) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t)); }

// A button draws smaller and darker while held or just tapped, faded while not pressable.
struct Look {
  // dim multiplies the colour and alpha the opacity; shrink is the share of width and height lost
  // in total, half of it at each side.
  float dim = 1, alpha = 1, shrink = 0;
};
Look LookOf(const eng::Object& o, double now) {
  Look l;
  // The button is looked for up the parents, so a caption or icon inside it changes along with it.
  if (auto* b = o.GetInParent<eng::Button>()) {
    if (!b->pressable) {
      l.dim = 0.7f;
      l.alpha = 0.55f;
    } else if (b->pressedUntil > now) {
      l.dim = 0.72f;
      l.shrink = 0.04f;
    }
  }
  // A held control replaces the dim and shrink set above but leaves alpha, so one under an
  // unpressable button stays faded.
  if (auto* c = o.Get<eng::ControlButton>(); c && c->pressed) {
    l.dim = 0.7f;
    l.shrink = 0.05f;
  }
  return l;
}

// The centre stays put: a 200 x 100 box with f = 0.05 loses 5 pixels left and right and 2.5 above
// and below, leaving 190 x 95.
PixelRect Shrunk(PixelRect r, float f) {
  float dx = r.w * f * 0.5f, dy = r.h * f * 0.5f;
  return {r.x + dx, r.y + dy, r.w - 2 * dx, r.h - 2 * dy};
}

void Rotated(ImDrawList* dl, ImTextureID tex, const PixelRect& r, float deg, ImU32 col) {
  float a = deg * eng::kDeg2Rad, c = std::cos(a), s = std::sin(a);
  // Takes a corner as -1 or 1 per axis. Scaling to half the box comes before the turn, so a box
  // that is not square keeps its shape. Screen y runs down, so positive degrees turn clockwise.
  auto at = [&](float x, float y) {
    x *= r.w * 0.5f;
    y *= r.h * 0.5f;
    return ImVec2(r.cx() + x * c - y * s, r.cy() + x * s + y * c);
  };
  dl->AddImageQuad(tex, at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), {0, 0}, {1, 0}, {1, 1}, {0, 1}, col);
}

void DrawText(ImDrawList* dl, ImFont* font, const eng::Text& t, const PixelRect& r, float scale, float alpha) {
  if (t.text.empty()) return;
  const TextFit f = FitText(font, t, r, scale);
  // The wrap width has to follow the same formula as in FitText, or lines would break elsewhere
  // than where they were measured.
  const float px = f.px, wrap = std::max(r.w, px);
  float x = r.x;
  // Alignment moves the wrapped block as a whole; ImGui starts each of its lines at the same x.
  // Any other value of align leaves it at the left edge.
  if (t.align == "center") x = r.cx() - f.w * 0.5f;
  else if (t.align == "right") x = r.x + r.w - f.w;
  float y = r.cy() - f.h * 0.5f;
  // A soft shadow keeps light text readable over the 3D view; light text gets a
  // thin dark outline too, so it reads over pale ground and containers as well.
  eng::Color shadow{0, 0, 0, 0.45f * t.color.a};
  dl->AddText(font, px, {x + px * 0.05f, y + px * 0.05f}, Col(shadow, 1, alpha), f.shown.c_str(), nullptr, wrap);
  if (0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b > 0.6f) {
    // At least one pixel, so the outline does not vanish on small text: 15-pixel text would get
    // 0.6, 50-pixel text gets 2.
    const float o = std::max(1.0f, px * 0.04f);
    const eng::Color edge{0, 0, 0, 0.5f * t.color.a};
    const std::pair<float, float> around[] = {{-o, 0.f}, {o, 0.f}, {0.f, -o}, {0.f, o}};
    for (auto [dx, dy] : around)
      dl->AddText(font, px, {x + dx, y + dy}, Col(edge, 1, alpha), f.shown.c_str(), nullptr, wrap);
  }
  dl->AddText(font, px, {x, y}, Col(t.color, 1, alpha), f.shown.c_str(), nullptr, wrap);
}

}  // namespace

TextFit FitText(ImFont* font, const eng::Text& t, const PixelRect& r, float scale) {
  TextFit f;
  f.shown = eng::ShownWords().Translate(t.text);
  const char* text = f.shown.c_str();
  f.px = std::max(kMinTextPixels, t.size * scale);
  // The player's text size, as far as the box has room for the line.
  if (float k = eng::Tuning().textScale; k > 1) {
    // Measured without wrapping, so growth stops where the single line fills the box. With k = 1.5
    // and a box 300 wide, a line of 250 grows by 1.2 and a line of 400 not at all.
    float line = font->CalcTextSizeA(f.px, FLT_MAX, 0, text).x;
    f.px *= line > 0 ? std::clamp(r.w / line, 1.0f, k) : k;
  }
  // A text longer than its box (a longer language's words) draws smaller until
  // its lines fit the box's height (or the one line it was made for) and no
  // word is wider than the box.
  for (int i = 0; i < 24; ++i) {
    // The lower bound on the wrap width matters for a box of no width, since ImGui takes a wrap
    // width of 0 as no wrapping.
    const ImVec2 size = font->CalcTextSizeA(f.px, FLT_MAX, std::max(r.w, f.px), text);
    // A box flatter than one line still counts as having room for one, so its text is not shrunk
    // for height alone.
    const float room = std::max(r.h, font->CalcTextSizeA(f.px, FLT_MAX, 0, "Ag").y * 1.05f);
    f.w = size.x;
    f.h = size.y;
    f.fits = size.x <= r.w + 0.5f && size.y <= room + 0.5f;
    // At the smallest size the search gives up with fits false, and w and h tell how large the
    // text came out there.
    if (f.fits || f.px <= kMinTextPixels) break;
    // Each step takes 7% off but lands on the minimum exactly: 16 would become 14.88 and is raised
    // to 15.
    f.px = std::max(kMinTextPixels, f.px * 0.93f);
  }
  return f;
}

// Needs a live ImGui context with a font in its atlas, as it takes the first one.
TextFit FitText(const eng::Text& t, const PixelRect& r, float scale) {
  return FitText(ImGui::GetIO().Fonts->Fonts[0], t, r, scale);
}

// Lists the pictures named by enabled images and sprites; those DrawWidget picks by itself, such
// as a pedal's, are not included.
std::set<std::string> VisiblePictures(const std::vector<Widget>& ws) {
  std::set<std::string> out;
  for (const Widget& w : ws) {
    if (auto* i = w.object->Get<eng::Image>(); i && i->enabled() && !i->picture.empty()) out.insert(i->picture);
    if (auto* s = w.object->Get<eng::SpriteRenderer>(); s && s->enabled() && !s->picture.empty())
      out.insert(s->picture);
  }
  return out;
}

bool HideTheView(const std::vector<Widget>& ws, int screenW, int screenH, float scale) {
  bool hidden = false;
  for (const Widget& wd : ws) {
    const eng::Object& o = *wd.object;
    auto* img = o.Get<eng::Image>();
    auto* sprite = o.Get<eng::SpriteRenderer>();
    // Pictures beneath the cover do not matter, but one after it settles the answer at once, even
    // if another full panel follows. The widgets must therefore come in drawing order.
    if (hidden &&
        ((img && img->enabled() && !img->picture.empty()) || (sprite && sprite->enabled() && !sprite->picture.empty())))
      return false;
    if (!img || !img->enabled() || !img->picture.empty() || img->fill < 1 || img->color.a < 1 ||
        o.Get<eng::SteeringWheel>())
      continue;
    // A faded panel lets the view through and a shrunken one bares the screen's edges; a merely
    // darkened one still covers.
    const Look look = LookOf(o, o.world().time().realtime);
    if (look.alpha < 1 || look.shrink > 0) continue;
    // The panel's rounded corners (as DrawWidget rounds them) lie off the screen.
    const PixelRect& r = wd.rect;
    // On a 1920 x 1080 panel at scale 1 this is 18, so the panel must reach 18 pixels past each
    // screen edge. One exactly the screen's size does not count.
    const float round = std::min(std::min(r.w, r.h) * 0.12f, 18 * scale);
    if (r.x + round <= 0 && r.y + round <= 0 && r.x + r.w - round >= static_cast<float>(screenW) &&
        r.y + r.h - round >= static_cast<float>(screenH))
      hidden = true;
  }
  return hidden;
}

int LitGearStop(const eng::GearSelector& g) {
  if (const eng::Object* car = g.world().FindWithTag("Player"); car && car->activeInHierarchy())
    if (eng::Reversing(car->Get<eng::CarController>())) return 2;
  // The stops lie at 0, 0.5 and 1, and the lit one changes halfway between them; exactly 0.25 or
  // 0.75 is still N.
  const float at = std::clamp(g.value, 0.0f, 1.0f);
  return at < 0.25f ? 0 : at > 0.75f ? 2 : 1;
}

void DrawWidget(ImDrawList* dl, ImFont* font, const Widget& wd, eng::World& w, Renderer& r, float scale) {
  const double now = w.time().realtime;
  const eng::Object& o = *wd.object;
  Look look = LookOf(o, now);
  // Everything below draws in this shrunken box, the caption included, while the laid-out one
  // stays as it was.
  PixelRect rect = Shrunk(wd.rect, look.shrink);
  auto* img = o.Get<eng::Image>();
  auto* sprite = o.Get<eng::SpriteRenderer>();
  auto* wheel = o.Get<eng::SteeringWheel>();
  bool drewPicture = false;
  // The wheel takes the place of the image branch, or its picture would also appear unturned.
  if (wheel && wheel->enabled()) {
    unsigned t = r.Texture(img && !img->picture.empty() ? img->picture : "steering_wheel");
    Rotated(dl, TexId(t), rect, wheel->angle, Col(img ? img->color : eng::Color{}, look.dim, look.alpha));
    drewPicture = true;
  } else if ((img && img->enabled()) || (sprite && sprite->enabled())) {
    const std::string& pic = img && img->enabled() ? img->picture : sprite->picture;
    eng::Color c = img && img->enabled() ? img->color : sprite->color;
    float fill = img && img->enabled() ? std::clamp(img->fill, 0.0f, 1.0f) : 1.0f;
    unsigned t = pic.empty() ? 0 : r.Texture(pic);
    // A partial fill crops from the right instead of squeezing: 0.4 of a box 200 wide draws 80
    // pixels, showing the left 0.4 of the picture.
    ImVec2 a(rect.x, rect.y), b(rect.x + rect.w * fill, rect.y + rect.h);
    if (fill > 0) {
      if (t) dl->AddImage(TexId(t), a, b, {0, 0}, {fill, 1}, Col(c, look.dim, look.alpha));
      // Corners of a phone's panels: round, but not a screen-sized panel's worth.
      else
        dl->AddRectFilled(a, b, Col(c, look.dim, look.alpha), std::min(std::min(rect.w, rect.h) * 0.12f, 18 * scale));
    }
    // Set even when fill is 0, so an emptied bar on a button does not turn into the default raised
    // panel.
    drewPicture = true;
  }
  if (auto* b = o.Get<eng::Button>(); b && b->enabled() && !drewPicture) {
    // A button with no picture of its own: a plain raised panel.
    eng::Color face{0.16f, 0.45f, 0.85f, 0.95f};
    float round = std::min(rect.w, rect.h) * 0.2f;
    dl->AddRectFilled({rect.x, rect.y + 3 * scale}, {rect.x + rect.w, rect.y + rect.h + 3 * scale},
                      Col({0, 0, 0, 0.35f}, 1, look.alpha), round);
    dl->AddRectFilled({rect.x, rect.y}, {rect.x + rect.w, rect.y + rect.h}, Col(face, look.dim, look.alpha), round);
  }
  if (auto* cb = o.Get<eng::ControlButton>(); cb && cb->enabled() && !(img && !img->picture.empty())) {
    static const std::pair<const char*, const char*> kPictures[] = {{"throttle", "pedal"},      {"brake", "brake"},
                                                                    {"handbrake", "handbrake"}, {"left", "arrow_left"},
                                                                    {"right", "arrow_right"},   {"race", "play"}};
    // A role missing from the table gets the plain circle.
    const char* pic = "circle";
    for (auto& [role, p] : kPictures)
      if (cb->role == role) pic = p;
    dl->AddImage(TexId(r.Texture(pic)), {rect.x, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {0, 0}, {1, 1},
                 Col({1, 1, 1, 0.85f}, look.dim));
  }
  if (auto* g = o.Get<eng::GearSelector>(); g && g->enabled()) {
    // Track with D, N and R stops; the knob sits at the value.
    dl->AddRectFilled({rect.x, rect.y}, {rect.x + rect.w, rect.y + rect.h}, Col({0.1f, 0.12f, 0.14f, 0.8f}),
                      rect.w * 0.3f);
    const float at = std::clamp(g->value, 0.0f, 1.0f);
    const int lit = LitGearStop(*g);
    const char* labels[] = {"D", "N", "R"};
    float px = std::max(kMinTextPixels, rect.w * 0.32f);
    for (int k = 0; k < 3; ++k) {
      // The letters sit at 0.12, 0.50 and 0.88 of the height, where the knob below lands for
      // values 0, 0.5 and 1; the two formulas must change together.
      float y = rect.y + rect.h * (0.12f + 0.38f * k);
      eng::Color c = k == lit ? eng::Color{1, 0.8f, 0.2f, 1} : eng::Color{1, 1, 1, 0.55f};
      dl->AddText(font, px, {rect.x + rect.w * 0.06f, y - px * 0.5f}, Col(c), labels[k]);
    }
    float ky = rect.y + rect.h * (0.12f + 0.76f * at);
    dl->AddRectFilled({rect.x + rect.w * 0.45f, ky - rect.w * 0.18f}, {rect.x + rect.w * 0.92f, ky + rect.w * 0.18f},
                      Col({0.9f, 0.9f, 0.9f, 1}), rect.w * 0.08f);
  }
  // The thumb stick: its ring and the knob where the finger holds it.
  if (auto* j = o.Get<eng::Joystick>(); j && j->enabled()) {
    float rad = std::min(rect.w, rect.h) * 0.5f;
    dl->AddImage(TexId(r.Texture("joystick")), {rect.cx() - rad, rect.cy() - rad}, {rect.cx() + rad, rect.cy() + rad});
    // The stick's y points up and the screen's down, hence the minus. At full tilt the knob's
    // centre is 0.6 of the radius out and its edge 0.95, just inside the ring.
    ImVec2 k(rect.cx() + j->x * rad * 0.6f, rect.cy() - j->y * rad * 0.6f);
    dl->AddCircleFilled(k, rad * 0.35f, Col({1, 1, 1, 0.8f}), 32);
  }
  // Last, so the words lie over whatever the widget drew; they fade with the look but are not
  // darkened.
  if (auto* t = o.Get<eng::Text>(); t && t->enabled()) DrawText(dl, font, *t, rect, scale, look.alpha);
}

// Later widgets cover earlier ones, so the order of ws is part of the picture.
void DrawWidgets(ImDrawList* dl, ImFont* font, const std::vector<Widget>& ws, eng::World& w, Renderer& r, float scale) {
  for (const Widget& wd : ws) DrawWidget(dl, font, wd, w, r, scale);
}

}  // namespace front
