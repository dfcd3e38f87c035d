#pragma once
// The ads layer's on-screen state drawn over the game, as the native views of
// a phone's ad SDK would sit over it: banners in their slots, and a
// full-screen house ad that takes every tap until its close button closes it.
// The game runs on underneath; nothing under a full-screen ad can be pressed.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/ads/local_network.h"
#include "platform/front/ui/layout.h"

struct ImDrawList;
struct ImFont;

namespace front {

class Renderer;

// A phone's density-independent pixel in reference pixels: a 320 x 50 banner
// is as big on the screen as it would be on a phone held sideways.
constexpr float kAdDp = 1.4f;

struct AdLayout {
  std::vector<PixelRect> banners;  // one per Screen::banners, same order
  PixelRect picture;               // the full-screen ad's house picture
  PixelRect close;                 // its close button (or countdown, until it shows)
  PixelRect closeTap;              // where a finger taps it: the button and its margin to the corner, for a thumb
  PixelRect progress;              // a rewarded ad's bar
  bool fullScreen = false;
};

// Where everything of `s` sits on a screen of w x h pixels.
AdLayout LayOutAds(const eng::ads::Screen& s, int w, int h);

class AdOverlay {
 public:
  // Once a frame before input: what is on screen now (nothing without an SDK).
  // True on the frame a full-screen ad came up, when the game must let go of
  // what fingers and keys held. Without `banners` the banners are left off the
  // screen (a playback's) and take no taps; the SDK keeps them as they are.
  bool Refresh(eng::ads::Sdk* sdk, int w, int h, bool banners = true);
  bool fullScreen() const { return layout_.fullScreen; }

  // A finger (kind 0 down, 1 move, 2 up). True when the ads layer took it: a
  // full-screen ad takes all, a banner the ones that start on it. Lifting a
  // finger that went down on a showing close button closes the ad.
  bool Finger(int64_t id, int kind, float x, float y);
  // Escape (a phone's back key): the close button, once it shows.
  bool Back();

  void Draw(ImDrawList* dl, ImFont* font, Renderer& r, float scale);

 private:
  bool CloseShows() const { return screen_.fullScreen && screen_.fullScreen->closeButtonIn <= 0; }

  eng::ads::Sdk* sdk_ = nullptr;
  int w_ = 0, h_ = 0;
  bool banners_ = true;
  eng::ads::Screen screen_;
  AdLayout layout_;
  std::set<int64_t> held_;     // fingers the ads layer took at their press
  std::set<int64_t> onClose_;  // of those, the ones that pressed the close button
};

}  // namespace front
