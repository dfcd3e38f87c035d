#include "platform/front/ui/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/catalogue.h"
#include "platform/front/art/pictures.h"
#include "platform/front/render/renderer.h"

namespace front {

namespace {

ImTextureID TexId(unsigned t) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t)); }

// Words fitted into a box: as tall as the box allows, narrower when they would overflow it.
void Words(ImDrawList* dl, ImFont* font, const char* text, const PixelRect& r, ImU32 col, bool centre,
           bool shadow = false) {
  if (!text || !*text || r.h <= 0) return;
  float px = r.h * 0.82f;
  float w = font->CalcTextSizeA(px, FLT_MAX, 0, text).x;
  if (w > r.w && w > 0) {
    px *= r.w / w;
    w = r.w;
  }
  ImVec2 at(centre ? r.cx() - w / 2 : r.x, r.cy() - px * 0.55f);
  if (shadow) dl->AddText(font, px, {at.x + px * 0.06f, at.y + px * 0.06f}, IM_COL32(0, 0, 0, 110), text);
  dl->AddText(font, px, at, col, text);
}

PixelRect Part(const PixelRect& pic, const HouseAdCopy::Part& p) {
  return {pic.x + p.x * pic.w, pic.y + p.y * pic.h, p.w * pic.w, p.h * pic.h};
}

// A house ad: its picture, then its words where the picture left room for them.
void HouseAd(ImDrawList* dl, ImFont* font, Renderer& r, const std::string& picture, const PixelRect& at) {
  unsigned t = r.Texture(picture);
  if (t) dl->AddImage(TexId(t), {at.x, at.y}, {at.x + at.w, at.y + at.h});
  else dl->AddRectFilled({at.x, at.y}, {at.x + at.w, at.y + at.h}, IM_COL32(40, 48, 70, 255));
  const HouseAdCopy* copy = HouseAdCopyFor(picture);
  if (!copy) return;
  bool strip = at.w > at.h * 4;  // a banner reads left to right
  Words(dl, font, copy->title, Part(at, copy->titleAt), IM_COL32(255, 255, 255, 255), !strip, true);
  Words(dl, font, copy->tagline, Part(at, copy->taglineAt), IM_COL32(225, 230, 245, 255), !strip);
  if (!*copy->button) return;
  PixelRect b = Part(at, copy->buttonAt);
  Words(dl, font, copy->button, {b.x + b.w * 0.1f, b.y + b.h * 0.22f, b.w * 0.8f, b.h * 0.56f},
        IM_COL32(255, 255, 255, 255), true, true);
}

// The small "Ad" mark real ads carry in a corner. `x` is its left edge, or
// its right edge when `fromRight`: a banner's left holds its icon and name,
// which a longer word than "Ad" would cover.
void AdMark(ImDrawList* dl, ImFont* font, float x, float y, float scale, bool fromRight = false) {
  float px = std::max(15.0f, 16 * scale), pad = 5 * scale;
  const std::string mark = eng::ShownWords().Translate(N_("Ad"));
  ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, mark.c_str());
  if (fromRight) x -= size.x + 2 * pad;
  dl->AddRectFilled({x, y}, {x + size.x + 2 * pad, y + size.y + pad}, IM_COL32(253, 216, 53, 255), 3 * scale);
  dl->AddText(font, px, {x + pad, y + pad * 0.5f}, IM_COL32(33, 33, 33, 255), mark.c_str());
}

}  // namespace

AdLayout LayOutAds(const eng::ads::Screen& s, int w, int h) {
  AdLayout l;
  const float scale = CanvasScale(w, h), dp = kAdDp * scale, W = static_cast<float>(w), H = static_cast<float>(h);
  for (const eng::ads::ScreenBanner& b : s.banners) {
    bool rect = b.size == eng::ads::AdSize::MediumRectangle;
    float bw = (rect ? 300 : 320) * dp, bh = (rect ? 250 : 50) * dp;
    if (b.position == eng::ads::AdPosition::Top) l.banners.push_back({(W - bw) / 2, 0, bw, bh});
    else l.banners.push_back({W - bw, H - bh, bw, bh});
  }
  if (!s.fullScreen) return l;
  l.fullScreen = true;
  // The house picture fills the screen as far as its 16:9 allows; the rest is dark.
  float pw = std::min(W, H * 16 / 9), ph = pw * 9 / 16;
  l.picture = {(W - pw) / 2, (H - ph) / 2, pw, ph};
  float c = 64 * scale, m = 18 * scale;
  l.close = {W - m - c, m, c, c};
  l.closeTap = {W - 2 * m - c, 0, c + 2 * m, c + 2 * m};  // 64 is 35 CSS px on a phone; this 54
  if (s.fullScreen->format == eng::ads::Format::Rewarded)
    l.progress = {l.picture.x + l.picture.w * 0.06f, l.picture.y + l.picture.h - 34 * scale, l.picture.w * 0.88f,
                  10 * scale};
  return l;
}

bool AdOverlay::Refresh(eng::ads::Sdk* sdk, int w, int h, bool banners) {
  sdk_ = sdk;
  w_ = w;
  h_ = h;
  banners_ = banners;
  bool was = layout_.fullScreen;
  screen_ = sdk ? sdk->network().Snapshot() : eng::ads::Screen{};
  if (!banners) screen_.banners.clear();
  layout_ = LayOutAds(screen_, w, h);
  if (!layout_.fullScreen) onClose_.clear();
  return layout_.fullScreen && !was;
}

bool AdOverlay::Finger(int64_t id, int kind, float x, float y) {
  if (kind == 0) {
    bool onBanner = std::any_of(layout_.banners.begin(), layout_.banners.end(),
                                [&](const PixelRect& r) { return r.Contains(x, y); });
    if (!layout_.fullScreen && !onBanner) return false;
    held_.insert(id);
    if (CloseShows() && layout_.closeTap.Contains(x, y)) onClose_.insert(id);
    return true;
  }
  bool held = held_.count(id) > 0;
  if (kind == 2) {
    held_.erase(id);
    bool pressedClose = onClose_.erase(id) > 0;
    // A press that slides off the button and lets go elsewhere is no tap, as with any button.
    if (pressedClose && CloseShows() && layout_.closeTap.Contains(x, y) && sdk_) {
      sdk_->network().Close();
      Refresh(sdk_, w_, h_, banners_);
      return true;
    }
  }
  return held || layout_.fullScreen;
}

bool AdOverlay::Back() {
  if (!layout_.fullScreen) return false;
  if (CloseShows() && sdk_) {
    sdk_->network().Close();
    Refresh(sdk_, w_, h_, banners_);
  }
  return true;
}

void AdOverlay::Draw(ImDrawList* dl, ImFont* font, Renderer& r, float scale) {
  for (size_t k = 0; k < screen_.banners.size() && k < layout_.banners.size(); ++k) {
    const PixelRect& b = layout_.banners[k];
    HouseAd(dl, font, r, screen_.banners[k].picture, b);
    AdMark(dl, font, b.x + b.w, b.y, scale * 0.8f, true);
  }
  if (!screen_.fullScreen) return;
  const eng::ads::ScreenAd& ad = *screen_.fullScreen;
  dl->AddRectFilled({0, 0}, {static_cast<float>(w_), static_cast<float>(h_)}, IM_COL32(8, 10, 16, 255));
  HouseAd(dl, font, r, ad.picture, layout_.picture);
  AdMark(dl, font, 18 * scale, 18 * scale, scale);

  const PixelRect& c = layout_.close;
  ImVec2 mid(c.cx(), c.cy());
  float rad = c.w / 2;
  if (CloseShows()) {
    dl->AddCircleFilled({mid.x, mid.y + 3 * scale}, rad, IM_COL32(0, 0, 0, 90), 40);
    dl->AddCircleFilled(mid, rad, IM_COL32(250, 250, 250, 240), 40);
    float k = rad * 0.38f, t = std::max(2.0f, rad * 0.14f);
    dl->AddLine({mid.x - k, mid.y - k}, {mid.x + k, mid.y + k}, IM_COL32(33, 33, 33, 255), t);
    dl->AddLine({mid.x - k, mid.y + k}, {mid.x + k, mid.y - k}, IM_COL32(33, 33, 33, 255), t);
  } else {
    // The countdown until the close button shows.
    dl->AddCircleFilled(mid, rad, IM_COL32(0, 0, 0, 150), 40);
    dl->AddCircle(mid, rad * 0.9f, IM_COL32(255, 255, 255, 200), 40, std::max(1.5f, 2.5f * scale));
    std::string n = std::to_string(static_cast<int>(std::ceil(ad.closeButtonIn - 1e-6)));
    Words(dl, font, n.c_str(), {c.x, c.y + c.h * 0.22f, c.w, c.h * 0.56f}, IM_COL32(255, 255, 255, 255), true);
  }

  if (ad.format == eng::ads::Format::Rewarded) {
    const PixelRect& p = layout_.progress;
    double total = ad.shownFor + ad.rewardIn;
    float done = ad.rewardEarned || total <= 0 ? 1.0f : static_cast<float>(ad.shownFor / total);
    dl->AddRectFilled({p.x, p.y}, {p.x + p.w, p.y + p.h}, IM_COL32(0, 0, 0, 120), p.h / 2);
    dl->AddRectFilled({p.x, p.y}, {p.x + p.w * std::clamp(done, 0.0f, 1.0f), p.y + p.h},
                      ad.rewardEarned ? IM_COL32(102, 187, 106, 255) : IM_COL32(253, 216, 53, 255), p.h / 2);
    // The game grants nothing for watching: the bar says how long the ad runs, not what it pays.
    const std::string left = std::to_string(static_cast<int>(std::ceil(ad.rewardIn - 1e-6)));
    std::string label = eng::ShownWords().Translate(ad.rewardEarned ? N_("Thanks for watching")
                                                                    : eng::Fill(N_("Ad ends in %d s"), {left}));
    Words(dl, font, label.c_str(), {p.x, p.y - 30 * scale, p.w, 24 * scale}, IM_COL32(255, 255, 255, 255), false, true);
  }
}

}  // namespace front
