/*
 * Two HUD behaviours poll a text on each update and parse the whole number it starts with. One
 * watches its own object's text and flashes it when the number drops; the other shows that many of
 * its children. The text is their only link to the game, so one that starts with no number changes
 * neither the remembered value nor the icons.
 */
#include "level/hit_flash.h"

#include <charconv>
#include <string>

#include "platform/engine/registry.h"

namespace level {

void HitFlash::Start() {
  if (auto* t = object().Get<eng::Text>()) {
    rest_ = t->color;
    restSize_ = t->size;
  }
}

void HitFlash::Update() {
  auto* t = object().Get<eng::Text>();
  if (!t) return;
  int64_t v = 0;
  const char* b = t->text.data();
  const bool number = std::from_chars(b, b + t->text.size(), v).ec == std::errc{};
  if (number) {
    // The first number read only sets the baseline; after that 3 to 2 flashes, 2 to 3 does not.
    if (known_ && v < last_) until_ = time().realtime + seconds;
    last_ = v;
    known_ = true;
  }
  const bool on = time().realtime < until_;
  // One last pass with k at 0 puts the resting colour and size back exactly.
  if (on != flashing || on) {
    // Fades from the flash colour back to the text's own over the flash.
    float k = on ? static_cast<float>((until_ - time().realtime) / seconds) : 0;
    t->size = restSize_ * (1 + 0.4f * k);  // and swells a little
    t->color = {rest_.r + (flash.r - rest_.r) * k, rest_.g + (flash.g - rest_.g) * k, rest_.b + (flash.b - rest_.b) * k,
                rest_.a + (flash.a - rest_.a) * k};
  }
  flashing = on;
}

void HitFlash::Describe(eng::TypeBuilder<HitFlash>& t) {
  t.Field("flash", &HitFlash::flash).Field("seconds", &HitFlash::seconds).Field("flashing", &HitFlash::flashing);
}

void ChanceIcons::Update() {
  const auto* t = source.get();
  if (!t) return;
  int64_t v = 0;
  const char* b = t->text.data();
  if (std::from_chars(b, b + t->text.size(), v).ec != std::errc{}) return;
  shown = 0;
  int32_t k = 0;
  for (eng::Object* c : object().children()) {
    const bool on = k++ < v;
    if (c->activeSelf() != on) c->SetActive(on);
    shown += on;
  }
}

void ChanceIcons::Describe(eng::TypeBuilder<ChanceIcons>& t) {
  t.Field("source", &ChanceIcons::source).Field("shown", &ChanceIcons::shown);
}

}  // namespace level
