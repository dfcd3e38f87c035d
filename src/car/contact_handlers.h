#pragma once
// The contact logic on the player's car: it keeps the chances, sounds the hit
// while the car rubs an obstacle, and raises the parked and failed flags of
// its mode (level/referee.h). It never shows a panel or pays anything.
//
// Six handler classes, one per mode, share this one implementation; what
// differs between them (tags, delays, whose flags) is one row of the member
// table in contact_handlers.cpp.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "level/referee.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "progress/modes.h"

namespace car {

// A set of tags; empty entries are unused.
struct Tags {
  std::array<std::string_view, 3> tags{};
  bool Has(std::string_view tag) const;
};

// A contact rule: tags that always match, and tags that match only while a
// chance is left (count 1 or more at the moment of the event).
struct TagRule {
  Tags always, whileChances;
  bool Matches(std::string_view tag, int32_t count) const;
};

// One member of the family.
struct HandlerMember {
  progress::Mode mode;
  Tags finish;     // trigger volumes and solid spots that park the car
  Tags obstacles;  // a collision begin costs a chance
  TagRule hitSound, endLog;
  double finishDelay;  // seconds from touching a solid finish to dropBool
};

const HandlerMember& HandlerMemberOf(progress::Mode k);

template <progress::Mode K>
class ContactHandler final : public eng::Behaviour {
 public:
  // Process-wide: chances left (0 until a handler of the class starts; the
  // level shows them through level/referee.h), and whether the car ever
  // entered a finish volume in this run.
  static inline int32_t& count = level::FlagsOf(K).count;
  static inline bool Parked = false;

  eng::Ref<eng::AudioSource> hit;  // started by switching it on

  void Start() override;
  void OnTriggerEnter(eng::Object& other) override;
  void OnCollisionEnter(eng::Object& other) override;
  void OnCollisionStay(eng::Object& other) override;
  void OnCollisionExit(eng::Object& other) override;
  eng::Task hitsound();
  eng::Task(FAIL)();  // parenthesised: test frameworks define a FAIL() macro

  static void Describe(eng::TypeBuilder<ContactHandler>& t);

 private:
  bool freshContact_ = false;  // a contact began that has not sounded yet
  // Keeps the tag, not the object: the other side may be gone by the wait's end.
  eng::Task CollisionBegin(std::string tag);
};

}  // namespace car

using ParkingE = car::ContactHandler<progress::Mode::Easy>;
using ParkingF = car::ContactHandler<progress::Mode::Fun>;
using ParkingCrismis = car::ContactHandler<progress::Mode::Crismis>;
using Arcadeparking = car::ContactHandler<progress::Mode::Arcade>;
using ParkingDrift = car::ContactHandler<progress::Mode::Drift>;
using ParkingMultui = car::ContactHandler<progress::Mode::Multi>;
