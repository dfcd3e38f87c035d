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

// Where a clip's loudness is set: each bus has its own level.
enum class Bus { Music, Effects, Engine };

// The clips scenes may name, exactly (see sound.cpp): "music", "menu_music",
// "click", "chime", "hit", "reverse", "gearshift", "spike", "engine", "squeal".
struct ClipInfo {
  const char* name;
  Bus bus;
  int maxCopies;  // voices of this clip at once; a new one ends the oldest
};
const ClipInfo* FindClip(std::string_view name);

// Mono float samples of a named clip, or null for a name not in the table.
std::shared_ptr<const std::vector<float>> SynthesizeClip(std::string_view clipName);

// Keeps one voice per playing audio source. Sync() runs on the main thread
// after each frame and takes the bus levels the game set (Tuning(),
// platform/engine/tuning.h); Mix() on the audio thread. A peak limiter keeps the sum
// under full scale however many voices play.
class Mixer {
 public:
  static constexpr float kCeiling = 0.89f;  // about -1 dBFS

  void SetMuted(bool m) { muted_ = m; }
  void Sync(eng::World& w);
  void Mix(float* out, int frames);
  size_t voices() const;  // for tests
  float BusLevel(Bus b) const { return bus_[static_cast<int>(b)]; }

 private:
  struct Voice {
    eng::Ref<eng::AudioSource> source;  // identity only; never read on the audio thread
    std::shared_ptr<const std::vector<float>> clip;
    const ClipInfo* info = nullptr;
    double pos = 0;
    float pitch = 1;
    bool loop = false;
    float volume = 1;
    uint64_t order = 0;  // start order, to end the oldest copy first
  };
  struct Seen {
    eng::Ref<eng::AudioSource> source;  // weak: a new source at a freed address is new
    int32_t plays;
  };
  void ReadLevels();

  mutable std::mutex mu_;
  std::vector<Voice> voices_;
  std::vector<Seen> seen_;
  std::vector<std::pair<std::string, std::shared_ptr<const std::vector<float>>>> cache_;
  float bus_[3] = {1, 1, 1};
  uint64_t syncs_ = 0, started_ = 0;
  float envelope_ = 0;  // the limiter's, audio thread only
  bool muted_ = false;
};

}  // namespace front
