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

// Names: "circle", "ring", "rounded", "arrow_left", "arrow_right", "arrow_up",
// "arrow_down", "pedal", "brake", "handbrake", "steering_wheel", "joystick",
// "gear", "lock", "star", "coin", "home", "pause", "play", "restart", "next",
// "sound_on", "sound_off", "close", "check", "rim_<design>", "sign/<kind>" (stop,
// no_parking, no_entry, give_way, parking, ...), "car_N", "rival_N", "race/checkpointN", "promo/bannerN", "splash" house
// ads, "promo/iconNN" app icons, "asphalt", "grass", "checker", "stripes".
Picture DrawPicture(std::string_view name);

}  // namespace front
