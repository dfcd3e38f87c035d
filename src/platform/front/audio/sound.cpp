#include "platform/front/audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/components.h"
#include "platform/engine/tuning.h"

namespace front {

namespace {

constexpr float kTau = 6.2831853f;

struct Tone {
  float freq, start, length, gain;
  int wave;  // 0 sine, 1 square, 2 triangle, 3 noise
};

std::vector<float> Render(const std::vector<Tone>& tones, float seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * kSampleRate), 0.0f);
  uint32_t noise = 22222;
  for (const Tone& t : tones) {
    size_t a = static_cast<size_t>(t.start * kSampleRate);
    size_t n = static_cast<size_t>(t.length * kSampleRate);
    for (size_t i = 0; i < n && a + i < s.size(); ++i) {
      float time = static_cast<float>(i) / kSampleRate;
      float ph = std::fmod(t.freq * time, 1.0f), v;
      switch (t.wave) {
        case 1: v = ph < 0.5f ? 0.6f : -0.6f; break;
        case 2: v = 4 * std::fabs(ph - 0.5f) - 1; break;
        case 3:
          noise = noise * 1664525u + 1013904223u;
          v = (noise >> 8) / 8388608.0f - 1;
          break;
        default: v = std::sin(kTau * t.freq * time);
      }
      // Short attack, exponential-ish release: no clicks at the edges.
      float env = std::min(1.0f, time / 0.005f) * std::min(1.0f, (t.length - time) / 0.03f);
      s[a + i] += v * env * t.gain;
    }
  }
  return s;
}

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

std::vector<float> Music(bool menu) {
  // Eight bars of a loop: bass, chords and a melody, seamless at the ends.
  const int melodyMenu[] = {3, 7, 10, 7, 5, 8, 12, 8, 3, 7, 10, 15, 14, 10, 7, 5};
  const int melodyLevel[] = {0, 0, 7, 5, 3, 3, 10, 7, 0, 3, 5, 7, 8, 7, 5, 3};
  const int bass[] = {-21, -21, -16, -16, -18, -18, -14, -14};
  const int* mel = menu ? melodyMenu : melodyLevel;
  float beat = menu ? 0.5f : 0.35f;
  std::vector<Tone> t;
  for (int i = 0; i < 16; ++i) t.push_back({Note(mel[i]), i * beat, beat * 0.9f, 0.12f, 2});
  for (int i = 0; i < 8; ++i) {
    t.push_back({Note(bass[i]), i * 2 * beat, beat * 1.9f, 0.16f, 0});
    t.push_back({Note(bass[i] + 12 + 7), i * 2 * beat, beat * 1.9f, 0.04f, 1});
  }
  return Render(t, 16 * beat);
}

// The engine at idle-ish revs: a 4-cylinder's firing note (60 Hz at pitch 1,
// about 1800 rpm) with its harmonics and a little rasp. Every part repeats a
// whole number of times in the clip, so the loop has no seam.
std::vector<float> Engine() {
  const float seconds = 1.0f;
  std::vector<float> s(static_cast<size_t>(seconds * kSampleRate));
  uint32_t noise = 777;
  float rasp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float firing = 0.5f + 0.5f * std::sin(kTau * 60 * t);
    float v = 0.30f * std::sin(kTau * 60 * t) + 0.22f * std::sin(kTau * 120 * t + 0.7f) +
              0.12f * std::sin(kTau * 180 * t + 1.9f) + 0.07f * std::sin(kTau * 30 * t);
    noise = noise * 1664525u + 1013904223u;
    rasp += ((noise >> 8) / 8388608.0f - 1 - rasp) * 0.2f;  // low-passed noise
    s[i] = v * (0.7f + 0.3f * firing) + rasp * 0.25f * firing;
  }
  return s;
}

// Tyres losing grip: two close, bright tones beating against each other over hiss.
std::vector<float> Squeal() {
  const float seconds = 0.5f;
  std::vector<float> s(static_cast<size_t>(seconds * kSampleRate));
  uint32_t noise = 4242;
  float hp = 0, prev = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    noise = noise * 1664525u + 1013904223u;
    float n = (noise >> 8) / 8388608.0f - 1;
    hp = 0.9f * (hp + n - prev);  // high-passed noise
    prev = n;
    s[i] = 0.22f * std::sin(kTau * 1100 * t) + 0.16f * std::sin(kTau * 1106 * t) + 0.08f * std::sin(kTau * 2200 * t) +
           0.12f * hp;
  }
  return s;
}

struct ClipRow {
  ClipInfo info;
  std::vector<float> (*make)();
};

// Every clip by its exact name. Copies: a hit on several cones at once is
// heard, but never as a pile of the same sound.
const ClipRow kClips[] = {
    {.info = {.name = "music", .bus = Bus::Music, .maxCopies = 1}, .make = [] { return Music(false); }},
    {.info = {.name = "menu_music", .bus = Bus::Music, .maxCopies = 1}, .make = [] { return Music(true); }},
    {.info = {.name = "click", .bus = Bus::Effects, .maxCopies = 2},
     .make =
         [] {
           return Render({{1800, 0, 0.03f, 0.5f, 0}, {900, 0, 0.04f, 0.3f, 2}}, 0.05f);
         }},
    {.info = {.name = "chime", .bus = Bus::Effects, .maxCopies = 1},
     .make =
         [] {
           return Render({{Note(3), 0, 0.5f, 0.3f, 0},
                          {Note(7), 0.12f, 0.5f, 0.3f, 0},
                          {Note(10), 0.24f, 0.5f, 0.3f, 0},
                          {Note(15), 0.36f, 0.8f, 0.3f, 0}},
                         1.2f);
         }},
    {.info = {.name = "hit", .bus = Bus::Effects, .maxCopies = 2},
     .make =
         [] {
           return Render({{60, 0, 0.25f, 0.6f, 0}, {0, 0, 0.18f, 0.35f, 3}}, 0.3f);
         }},
    // Loops as beep, pause.
    {.info = {.name = "reverse", .bus = Bus::Effects, .maxCopies = 1},
     .make =
         [] {
           return Render({{1000, 0, 0.25f, 0.3f, 1}}, 0.6f);
         }},
    // The parking sensors' short beep; they play it faster as an obstacle nears.
    {.info = {.name = "sensor", .bus = Bus::Effects, .maxCopies = 1},
     .make =
         [] {
           return Render({{1400, 0, 0.06f, 0.3f, 1}}, 0.07f);
         }},
    {.info = {.name = "gearshift", .bus = Bus::Effects, .maxCopies = 1},
     .make =
         [] {
           return Render({{0, 0, 0.02f, 0.4f, 3}, {2400, 0.02f, 0.02f, 0.3f, 0}, {0, 0.05f, 0.03f, 0.3f, 3}}, 0.09f);
         }},
    {.info = {.name = "spike", .bus = Bus::Effects, .maxCopies = 2},
     .make =
         [] {
           return Render({{0, 0, 0.6f, 0.3f, 3}, {180, 0, 0.15f, 0.4f, 1}}, 0.65f);
         }},
    {.info = {.name = "engine", .bus = Bus::Engine, .maxCopies = 2}, .make = Engine},
    {.info = {.name = "squeal", .bus = Bus::Effects, .maxCopies = 1}, .make = Squeal},
};

const ClipRow* Row(std::string_view name) {
  for (const ClipRow& r : kClips)
    if (name == r.info.name) return &r;
  return nullptr;
}

}  // namespace

const ClipInfo* FindClip(std::string_view name) {
  const ClipRow* r = Row(name);
  return r ? &r->info : nullptr;
}

std::shared_ptr<const std::vector<float>> SynthesizeClip(std::string_view clipName) {
  const ClipRow* r = Row(clipName);
  if (!r) return nullptr;
  return std::make_shared<const std::vector<float>>(r->make());
}

void Mixer::ReadLevels() {
  const eng::PlayerTuning& t = eng::Tuning();
  auto level = [](float v) { return v >= 0 && v <= 1 ? v : v > 1 ? 1.0f : 0.0f; };
  std::lock_guard<std::mutex> l(mu_);
  bus_[static_cast<int>(Bus::Music)] = level(t.music);
  bus_[static_cast<int>(Bus::Effects)] = level(t.effects);
  bus_[static_cast<int>(Bus::Engine)] = level(t.engine);
}

void Mixer::Sync(eng::World& w) {
  // A settings panel may change the levels at any time; twice a second is soon enough.
  if (syncs_++ % 30 == 0) ReadLevels();
  const eng::TypeInfo* t = w.registry().Find<eng::AudioSource>();
  std::vector<Seen> now;
  std::vector<Voice> starts;
  std::vector<const eng::AudioSource*> keep;  // sources whose voice goes on
  for (eng::Component* c : w.InstancesOf(*t)) {
    auto* a = static_cast<eng::AudioSource*>(c);
    if (a->object().destroyed()) continue;
    now.push_back({a, a->plays});
    bool live = a->playing && a->isActiveAndEnabled();
    if (!live) continue;
    auto prev = std::find_if(seen_.begin(), seen_.end(), [a](const Seen& s) { return s.source.get() == a; });
    bool started = prev == seen_.end() ? a->plays > 0 || a->playing : prev->plays != a->plays;
    if (!started) {
      keep.push_back(a);
      continue;
    }
    std::shared_ptr<const std::vector<float>> clip;
    for (auto& [name, cl] : cache_)
      if (name == a->clip) clip = cl;
    if (!clip) {
      clip = SynthesizeClip(a->clip);
      cache_.emplace_back(a->clip, clip);
    }
    if (clip)
      starts.push_back({.source = a,
                        .clip = clip,
                        .info = FindClip(a->clip),
                        .pos = 0,
                        .pitch = std::clamp(a->pitch, 0.1f, 8.0f),
                        .loop = a->loop,
                        .volume = std::clamp(a->volume, 0.0f, 1.0f),
                        .order = ++started_});
  }
  seen_ = std::move(now);
  std::lock_guard<std::mutex> l(mu_);
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.pos >= static_cast<double>(v.clip->size()) && !v.loop) return true;
    return std::find(keep.begin(), keep.end(), v.source.get()) == keep.end();
  });
  // What plays on follows its source: the engine's pitch and loudness change every frame.
  for (Voice& v : voices_)
    if (const eng::AudioSource* a = v.source.get()) {
      v.pitch = std::clamp(a->pitch, 0.1f, 8.0f);
      v.volume = std::clamp(a->volume, 0.0f, 1.0f);
    }
  for (auto& v : starts) {
    if (v.info) {
      auto same = [&](const Voice& o) { return o.info == v.info; };
      while (std::count_if(voices_.begin(), voices_.end(), same) >= v.info->maxCopies) {
        auto oldest = voices_.end();
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
          if (same(*it) && (oldest == voices_.end() || it->order < oldest->order)) oldest = it;
        voices_.erase(oldest);
      }
    }
    voices_.push_back(std::move(v));
  }
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  std::lock_guard<std::mutex> l(mu_);
  if (muted_) return;
  for (Voice& v : voices_) {
    const auto& s = *v.clip;
    const double n = static_cast<double>(s.size());
    const float gain = v.volume * bus_[static_cast<int>(v.info ? v.info->bus : Bus::Effects)];
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= n) {
        if (!v.loop) break;
        v.pos = std::fmod(v.pos, n);
      }
      // Linear interpolation between samples: pitch is a playback rate.
      size_t a = static_cast<size_t>(v.pos);
      float frac = static_cast<float>(v.pos - static_cast<double>(a));
      float x0 = s[a], x1 = a + 1 < s.size() ? s[a + 1] : (v.loop ? s[0] : 0.0f);
      out[i] += (x0 + (x1 - x0) * frac) * gain;
      v.pos += v.pitch;
    }
  }
  // Peak limiter: the envelope jumps to any louder sample at once and falls
  // back over about a tenth of a second, so the gain never lets a sample past
  // the ceiling and does not pump on every wave.
  const float release = 0.99977f;
  for (int i = 0; i < frames; ++i) {
    float a = std::fabs(out[i]);
    envelope_ = a > envelope_ ? a : envelope_ * release + a * (1 - release);
    if (envelope_ > kCeiling) out[i] *= kCeiling / envelope_;
  }
}

size_t Mixer::voices() const {
  std::lock_guard<std::mutex> l(mu_);
  return voices_.size();
}

}  // namespace front
