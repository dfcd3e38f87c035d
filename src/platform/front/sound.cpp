/*
 * Builds short mono clips from simple waveforms and mixes the ones in use into the audio buffer.
 * Words in a clip name pick a recipe, a list of tones that are summed into one sample array. Sync
 * compares the scene's sources with what it saw at its last call, then drops and adds voices; Mix
 * reads those voices and moves them forward. The voice list is shared by the two under the mutex,
 * while the seen list and the clip cache are used by Sync alone.
 */
#include "platform/front/sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/components.h"

namespace front {

namespace {

constexpr float kTau = 6.2831853f;

struct Tone {
  float freq, start, length, gain;
  int wave;  // 0 sine, 1 square, 2 triangle, 3 noise
};

// Tones add up where they overlap, and samples past the end of the clip are dropped. The noise
// seed is fixed, so a recipe gives the same samples every time.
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
        // The upper 24 bits of the state, divided by 2^23, give values from -1 to just under 1.
        case 3: noise = noise * 1664525u + 1013904223u; v = (noise >> 8) / 8388608.0f - 1; break;
        default: v = std::sin(kTau * t.freq * time);
      }
      // Short attack, exponential-ish release: no clicks at the edges.
      float env = std::min(1.0f, time / 0.005f) * std::min(1.0f, (t.length - time) / 0.03f);
      // The two linear ramps multiply, so a tone shorter than 35 ms stays below its full gain: a
      // 20 ms one peaks at half, 5 ms in.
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
    // 19 semitones, an octave and a fifth, above the bass: -21 pairs with -2.
    t.push_back({Note(bass[i] + 12 + 7), i * 2 * beat, beat * 1.9f, 0.04f, 1});
  }
  // The last notes end at beat 15.9 of 16, so none is cut off where the clip wraps.
  return Render(t, 16 * beat);
}

// The first match wins, so the order of the tests matters: a name with both "button" and "win"
// gets the click.
std::vector<float> ForName(std::string n) {
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  if (has("music")) return Music(has("menu"));
  if (has("click") || has("btn") || has("button")) return Render({{1800, 0, 0.03f, 0.5f, 0}, {900, 0, 0.04f, 0.3f, 2}}, 0.05f);
  if (has("chime") || has("win") || has("complete") || has("park"))
    return Render({{Note(3), 0, 0.5f, 0.3f, 0}, {Note(7), 0.12f, 0.5f, 0.3f, 0}, {Note(10), 0.24f, 0.5f, 0.3f, 0},
                   {Note(15), 0.36f, 0.8f, 0.3f, 0}}, 1.2f);
  if (has("hit") || has("crash")) return Render({{60, 0, 0.25f, 0.6f, 0}, {0, 0, 0.18f, 0.35f, 3}}, 0.3f);
  if (has("beep") || has("revers")) return Render({{1000, 0, 0.25f, 0.3f, 1}}, 0.6f);  // loops as a beep-pause
  if (has("gear")) return Render({{0, 0, 0.02f, 0.4f, 3}, {2400, 0.02f, 0.02f, 0.3f, 0}, {0, 0.05f, 0.03f, 0.3f, 3}}, 0.09f);
  if (has("spike") || has("tyre") || has("tire") || has("puncture"))
    return Render({{0, 0, 0.6f, 0.3f, 3}, {180, 0, 0.15f, 0.4f, 1}}, 0.65f);
  return {};
}

}  // namespace

std::shared_ptr<const std::vector<float>> SynthesizeClip(std::string_view clipName) {
  auto s = ForName(std::string(clipName));
  // A clip handed out therefore has at least one sample, which Mix needs when it wraps a loop back
  // to 0.
  if (s.empty()) return nullptr;
  return std::make_shared<const std::vector<float>>(std::move(s));
}

void Mixer::Sync(eng::World& w) {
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
    // A source not seen before starts at once; a known one starts again only when its play count
    // has changed. A restarted source is not put in keep, so its old voice goes before the new one
    // is added.
    bool started = prev == seen_.end() ? a->plays > 0 || a->playing : prev->plays != a->plays;
    if (!started) { keep.push_back(a); continue; }
    std::shared_ptr<const std::vector<float>> clip;
    for (auto& [name, cl] : cache_)
      if (name == a->clip) clip = cl;
    if (!clip) {
      clip = SynthesizeClip(a->clip);
      cache_.emplace_back(a->clip, clip);
    }
    if (clip) starts.push_back({a, clip, 0, a->loop, std::clamp(a->volume, 0.0f, 1.0f)});
  }
  seen_ = std::move(now);
  // Clips are rendered before the lock is taken, so the audio thread waits only while the list is
  // updated.
  std::lock_guard<std::mutex> l(mu_);
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.pos >= v.clip->size() && !v.loop) return true;
    return std::find(keep.begin(), keep.end(), v.source.get()) == keep.end();
  });
  for (auto& v : starts) voices_.push_back(std::move(v));
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  std::lock_guard<std::mutex> l(mu_);
  // Positions don't advance while muted, so voices resume where they stopped.
  if (muted_) return;
  for (Voice& v : voices_) {
    const auto& s = *v.clip;
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= s.size()) {
        if (!v.loop) break;
        v.pos = 0;
      }
      out[i] += s[v.pos++] * v.volume;
    }
  }
  // Overlapping tones and voices can sum past full scale: the chime alone has four tones of gain
  // 0.3 sounding together.
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

size_t Mixer::voices() const {
  std::lock_guard<std::mutex> l(mu_);
  return voices_.size();
}

}  // namespace front
