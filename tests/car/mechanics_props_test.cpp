/*
 * Sends trigger contacts straight to the volumes of the props scene and switches the goals of the
 * pointer scene, then reads the outcome from scene objects, the debug log and the console. No car
 * is driven: a bare object with the right tag is enough to enter a volume. The volume test
 * compares snapshots of one world taken before any contact, after the wrong tags and after the
 * player, so the player has to come last.
 */
#include <gtest/gtest.h>

#include "car/mechanics_support.h"

namespace {

using mechanics_test::MechanicsWorld;

// Looks the first name up in the world and each later one among the children of the match before
// it. "Lift/Deck/DeckBay" has slashes at 4 and 9, so the parts are "Lift", four characters from 5,
// and the rest from 10. A part that is not found ends the walk with null.
eng::Object* Path(eng::World& w, const std::string& path) {
  size_t slash = path.find('/');
  eng::Object* o = w.FindAny(path.substr(0, slash));
  while (o && slash != std::string::npos) {
    size_t next = path.find('/', slash + 1);
    o = o->FindChild(path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    slash = next;
  }
  return o;
}

// Every volume of the mechanics, by its path in the props scene.
const char* const kVolumes[] = {"Barriers",
                                "Barrier",
                                "HurdleGate",
                                "Spikes",
                                "ArrowOff",
                                "Lift/Deck/DeckBay",
                                "Lift/UnfreezePoint",
                                "Platform/Deck/Trigger",
                                "Ramp/Hinge/Plate/DeckBay",
                                "TwoPoint/Point1"};

struct Snapshot {
  int animationsOn = 0;
  bool arrowShown = false;
  int spikePlays = 0;
};

Snapshot Take(MechanicsWorld& w) {
  Snapshot s;
  for (auto& o : w.world().objects())
    if (auto* a = o->Get<eng::Animation>(); a && a->enabled()) ++s.animationsOn;
  s.arrowShown = Path(w.world(), "ArrowOff/Arrow")->activeSelf();
  s.spikePlays = w.Obj("Spikes").Get<eng::AudioSource>()->plays;
  return s;
}

// Only the tag "Player" sets a volume off; the same entries with that tag show
// what each would have done.
TEST(MechanicsProps, NothingButThePlayerTriggersAVolume) {
  MechanicsWorld w("props");
  Snapshot before = Take(w);
  EXPECT_EQ(before.animationsOn, 0);
  EXPECT_TRUE(before.arrowShown);
  for (const char* tag : {"Hurdle", "Finish", "PParking", "Untagged"}) {
    eng::Object& other = w.world().CreateObject(std::string("Other ") + tag);
    other.SetTag(tag);
    for (const char* v : kVolumes) {
      SCOPED_TRACE(std::string(tag) + " on " + v);
      eng::Object* volume = Path(w.world(), v);
      ASSERT_NE(volume, nullptr);
      w.world().SendContact(eng::World::Contact::TriggerEnter, *volume, other);
    }
  }
  // 200 frames of 1/60 s are about 3.3 s of game time, so an effect that starts with a delay still
  // shows up.
  w.Frames(200);
  Snapshot after = Take(w);
  EXPECT_EQ(after.animationsOn, 0);
  EXPECT_TRUE(after.arrowShown);
  EXPECT_EQ(after.spikePlays, 0);
  // Reading the log also empties it, so the count further down covers the player's entries alone.
  EXPECT_EQ(w.Log(), "");
  EXPECT_NE(Path(w.world(), "TwoPoint/Point1"), nullptr);

  // The setting is inverted: 0 means sound on, which the spike count below depends on.
  w.h.Run("pref Sound 0");
  eng::Object& player = w.world().CreateObject("Player");
  player.SetTag("Player");
  // The paths are used unchecked here because the first loop has already asserted that each one
  // resolves.
  for (const char* v : kVolumes) w.world().SendContact(eng::World::Contact::TriggerEnter, *Path(w.world(), v), player);
  w.Frames(200);
  Snapshot on = Take(w);
  EXPECT_EQ(on.animationsOn, 5 + 1 + 1 + 3);  // barrier and tyres, barrier, hurdle, lift, platform, ramp
  EXPECT_FALSE(on.arrowShown);
  EXPECT_EQ(on.spikePlays, 1);
  EXPECT_EQ(MechanicsWorld::Count(w.Log(), "Player a gya"), 5);
  EXPECT_EQ(Path(w.world(), "TwoPoint/Point1"), nullptr);
}

TEST(MechanicsProps, SpikesSoundOnEveryEntryOnlyWhileSoundIsOn) {
  MechanicsWorld w("props");
  const eng::AudioSource& spike = *w.Obj("Spikes").Get<eng::AudioSource>();
  // No exit is sent between the entries, so a repeated enter has to count by itself.
  w.h.Run("pref Sound 1\ncontact enter Player on Spikes\ncontact enter Player on Spikes");
  EXPECT_EQ(spike.plays, 0);
  EXPECT_FALSE(spike.playing);
  w.h.Run("pref Sound 0\ncontact enter Player on Spikes\nstep 10\ncontact enter Player on Spikes");
  EXPECT_EQ(spike.plays, 2);
  EXPECT_TRUE(spike.playing);
}

TEST(MechanicsProps, PointerFacesTheActiveDestinationAndHoldsWithoutOne) {
  MechanicsWorld w("pointer");
  eng::Object& pointer = w.Obj("Pointer");
  auto facing = [&] { return pointer.forward(); };
  w.Frame();
  EXPECT_NEAR(facing().x, 1, 1e-4f);  // GoalA lies along +X
  w.Obj("GoalA").SetActive(false);
  w.Obj("GoalB").SetActive(true);
  w.Frame();
  EXPECT_NEAR(facing().z, 1, 1e-4f);  // GoalB along +Z
  // With both goals off the pointer has nothing to turn to and must keep facing +Z.
  w.Obj("GoalB").SetActive(false);
  w.Frames(3);
  EXPECT_NEAR(facing().z, 1, 1e-4f);
  EXPECT_EQ(w.h.Run("get PointtoDestny.destination"), "none\n");
}

}  // namespace
