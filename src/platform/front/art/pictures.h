#pragma once
// Pictures drawn by the game's own code, by name: RGBA8, row 0 at the top.
// A name nobody draws gives nothing, and the widget shows a plain colour.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace front {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return rgba.empty(); }
};

// Each name is one row of a table in pictures.cpp, looked up exactly: the
// controls' and menus' icons ("pedal", "steering_wheel", "star_full", ...),
// "sign/<kind>" for each of SignKinds(), "rim_<design>", "car_N", "rival_N",
// "race/rivalN", "race/checkpointN", "promo/bannerN", "promo/iconNN",
// "splash", the ground's "asphalt" and "grass", and the ads layer's house ads
// (see HouseAdCopy).
Picture DrawPicture(std::string_view name);

// The house ads of the local ad network ("house_banner", "house_rectangle",
// "house_interstitial", "house_rewarded", "house_appopen") are pictures of the
// art and the button; their words are drawn over them with the game's font,
// into these parts of the picture (fractions of its width and height).
struct HouseAdCopy {
  struct Part {
    float x, y, w, h;
  };
  const char* title;
  const char* tagline;
  const char* button;
  Part titleAt, taglineAt, buttonAt;
};
// Nullptr for a name that is not a house ad.
const HouseAdCopy* HouseAdCopyFor(std::string_view name);

}  // namespace front
