#pragma once
// The park and the fail as moments. From the start of the completion (after
// an ad break's pop-up) the driving HUD fades, the stars fill one by one with
// a chime each, and the completion camera glides from where the player's view
// was onto the parked car; the controller's own waits still show "PARKED!"
// and then the panel, at the times they always did. On a fail the panel's
// reason reads large: out of chances, or the hazard the car went into.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "progress/modes.h"

namespace level {

// What a fail zone is, for its look and for the fail panel's reason.
class Hazard;

// The fail panel's words for how the level was lost: the hazard's kind
// ("water", "hole", "works") when the car went into one, else out of chances.
const char* FailReason(const std::string& hazardKind);

// The hazard of a mode's place: water, ice, hole or works.
const char* ModeHazard(progress::Mode m);

// The enabled screen camera drawn last (the highest depth), the one the
// player sees. The objects holding a camera are looked up again only when
// objects come or go, so asking every frame does not walk the whole scene.
class TopCamera {
 public:
  eng::Object* Find(const eng::World& w);

 private:
  std::vector<eng::Object*> cameras_;
  uint64_t at_ = 0;
  bool found_ = false;
};

class ParkMoment final : public eng::Behaviour {
 public:
  eng::ObjRef hud, sound;  // faded out as the show begins
  eng::ObjRef stars;       // the row shown during the show
  eng::Ref<eng::Image> Star1, Star2, Star3;
  eng::Ref<eng::AudioSource> chime;  // once per star, while "Sound" reads 0
  eng::ObjRef completePanel;         // the show's row goes when it shows
  eng::Ref<eng::Text> parResult;     // the complete panel's par line
  eng::ObjRef popup;                 // the ad break's: the completion waits for it to close
  eng::ObjRef failPanel;
  eng::Ref<eng::Text> reason;   // the fail panel's big line
  eng::Ref<eng::Text> chances;  // the HUD's chances left: none left is the reason
  float fadeSeconds = 0.4f;
  float firstStar = 0.9f, starEvery = 0.45f;  // seconds of game time from the start
  float glideSeconds = 2.0f;
  int32_t filled = 0;    // stars filled so far in this show
  bool showing = false;  // the park's show has begun
  std::string failedBy;  // the reason shown, once failed
  std::string wentInto;  // the kind of the last fail zone the car was seen in

  // Game time the completion began, once showing.
  double StartedAt() const { return startedAt_; }
  void Update() override;
  static void Describe(eng::TypeBuilder<ParkMoment>& t);

 private:
  struct Faded {
    eng::Object* object;
    float alpha;
  };
  std::vector<Faded> faded_;
  eng::ObjRef lastView_, glider_;
  eng::Vec3 fromPos_, toPos_;
  eng::Quat fromRot_, toRot_;
  eng::Vec3 viewPos_;
  eng::Quat viewRot_;
  bool failShown_ = false;
  double startedAt_ = 0;
  void Begin();
  void Play(double since);
  void ShowFail();
  TopCamera topCamera_;
};

// A fail zone's kind; its look (shore and ripples, an edged pit, barriers)
// is built round it when the level shows.
// Its size is its trigger box's.
class Hazard final : public eng::Behaviour {
 public:
  std::string kind = "hole";  // water, ice, hole, works
  void Start() override;
  static void Describe(eng::TypeBuilder<Hazard>& t);
};

// A ripple on water (its dashes are its children): drifts to and fro and
// fades in and out, on its own so the still scenery round it stays merged.
class Ripple final : public eng::Behaviour {
 public:
  float phase = 0, reach = 1;  // metres either way
  void Update() override;
  static void Describe(eng::TypeBuilder<Ripple>& t);

 private:
  bool placed_ = false;
  float x0_ = 0, z0_ = 0;
};

// The kind of the fail zone the car stands in (its box, half a metre out),
// or empty when it stands in none.
std::string HazardUnder(eng::World& w, const eng::Object& car);

}  // namespace level

using ParkMoment = level::ParkMoment;
using Hazard = level::Hazard;
using Ripple = level::Ripple;
