#pragma once
// Sounds made by the game's own code, and the mixer that plays the scene's
// audio sources. No SDL here: the audio device (window.cpp) pulls samples.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace front {

constexpr int kSampleRate = 44100;

// Mono float samples. Clip names map to a sound by the words they contain:
// "music" (with "menu": the menu tune, else the level tune), "click"/"btn"/
// "button", "chime"/"win"/"complete"/"park", "hit"/"crash", "beep"/"revers",
// "gear", "spike"/"tyre"/"tire"/"puncture". Empty for a name none matches.
std::shared_ptr<const std::vector<float>> SynthesizeClip(std::string_view clipName);

// Keeps one voice per playing audio source. Sync() runs on the main thread
// after each frame; Mix() on the audio thread.
class Mixer {
 public:
  void SetMuted(bool m) { muted_ = m; }
  void Sync(eng::World& w);
  void Mix(float* out, int frames);
  size_t voices() const;  // for tests

 private:
  struct Voice {
    eng::Ref<eng::AudioSource> source;  // identity only; never read on the audio thread
    std::shared_ptr<const std::vector<float>> clip;
    size_t pos = 0;
    bool loop = false;
    float volume = 1;
  };
  struct Seen {
    eng::Ref<eng::AudioSource> source;  // weak: a new source at a freed address is new
    int32_t plays;
  };
  mutable std::mutex mu_;
  std::vector<Voice> voices_;
  std::vector<Seen> seen_;
  std::vector<std::pair<std::string, std::shared_ptr<const std::vector<float>>>> cache_;
  bool muted_ = false;
};

}  // namespace front
