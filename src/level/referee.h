#pragma once
// What the car side needs of the level side, and nothing more: the level being
// played (Referee::current), and each mode's process-wide flags and chances.
// The car's contact handler raises a mode's flags and spends its chances; the
// mode's level controller polls the flags and shows the chances. Both classes
// show them as their own static fields (EasyParking.dropBool, ParkingE.count).
#include <cstdint>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "progress/modes.h"

namespace level {

struct ModeFlags {
  bool dropBool = false;  // the car parked
  bool isFailed = false;  // the car failed
  int32_t count = 0;      // chances left (0 until the mode's car starts)
};
inline ModeFlags modeFlags[progress::kModeCount];
constexpr ModeFlags& FlagsOf(progress::Mode m) { return modeFlags[static_cast<int>(m)]; }

// What car code asks of whichever level is being played.
class Referee : public eng::Behaviour {
 public:
  // The level is being driven: not yet parked or failed, and not paused.
  virtual bool Driving() const = 0;
  // The car has parked in this level (its park was seen by the watch).
  bool Parked() const { return parked_; }
  // The level object shown for this level (a copy in the modes that copy it).
  eng::Object* ShownLevel() const { return shown_.get(); }
  // Which mode's level this is, and its number.
  virtual const progress::ModeInfo& Info() const = 0;
  virtual int32_t LevelNumber() const = 0;
  // The end-of-level watch is armed (checkcf): the level is still being played.
  virtual bool Armed() const = 0;
  // The fail panel shows.
  virtual bool FailShown() const = 0;
  // The level of the running scene, set when it starts.
  static inline eng::Ref<Referee> current;

 protected:
  bool parked_ = false;
  eng::ObjRef shown_;
};

// True while a level is being driven, or when no level runs (a bare test world).
bool LevelDriven();

// The park rating of the level being played, told the moment the car touches
// a finish; it rates once per level.
class ParkRating : public eng::Behaviour {
 public:
  virtual void Rate(const eng::Object& car, const eng::Object& spot) = 0;
  // Rates with the live rating of `w`, if it has one that is switched on.
  static void RateIn(eng::World& w, const eng::Object& car, const eng::Object& spot);

 protected:
  static inline eng::Ref<ParkRating> current_;
};

}  // namespace level
