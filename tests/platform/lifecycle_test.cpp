// The lifecycle of design.md: awake, on enable (each activation), start (once,
// before the first update in which the object is active), update, on disable,
// on destroy.
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/test_types.h"

using testing_support::MiniWorld;
using testing_support::Probe;
using testing_support::ProbeEvents;
using Events = std::vector<std::string>;

namespace {

// logUpdates is switched on only after AddComponent has returned, so on an active object Awake and
// OnEnable are already in the log by then. Without the flag a probe's updates leave no entry, and
// the exact event lists below would lack them.
Probe& AddProbe(eng::World& w, eng::Object& o) {
  auto& p = w.AddComponent<Probe>(o);
  p.logUpdates = true;
  return p;
}

}  // namespace

TEST(Lifecycle, RunsInOrderAndStartsOnce) {
  MiniWorld m;
  eng::World& w = m.world();
  eng::Object& a = w.CreateObject("A");
  AddProbe(w, a);
  EXPECT_EQ(ProbeEvents(), (Events{"A:Awake", "A:OnEnable"})) << "awake and enable come at once";
  // Start and the first Update share the first of these frames; the second frame adds only an
  // Update. The log is not cleared before this, so the first two entries are still those of
  // AddProbe.
  m.Frames(2);
  EXPECT_EQ(ProbeEvents(), (Events{"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:Update"}));

  ProbeEvents().clear();
  a.SetActive(false);
  // Frames that pass while the object is off leave no entry, so the three events expected below
  // come from the two switches and the single frame after them.
  m.Frames(2);
  a.SetActive(true);
  m.Frames(1);
  EXPECT_EQ(ProbeEvents(), (Events{"A:OnDisable", "A:OnEnable", "A:Update"})) << "no second Awake or Start";

  ProbeEvents().clear();
  // An object that is active when destroyed is disabled first, so OnDisable comes before
  // OnDestroy. The frame that follows is needed because destruction takes effect at a frame's end.
  w.Destroy(a);
  m.Frames(1);
  EXPECT_EQ(ProbeEvents(), (Events{"A:OnDisable", "A:OnDestroy"}));
  EXPECT_EQ(w.Find("A"), nullptr);
}

TEST(Lifecycle, DisabledComponentAwakesButIsNotEnabled) {
  MiniWorld m;
  eng::World& w = m.world();
  eng::Object& a = w.CreateObject("A");
  // The object must be off before the probe is added: on an active object AddComponent would run
  // OnEnable at once, before SetEnabled(false) could hold it back.
  a.SetActive(false);
  auto& p = AddProbe(w, a);
  p.SetEnabled(false);
  a.SetActive(true);
  m.Frames(1);
  EXPECT_EQ(ProbeEvents(), (Events{"A:Awake"}));
  // Start was held back along with OnEnable, so it comes in the next frame and not in the one
  // already run.
  p.SetEnabled(true);
  m.Frames(1);
  EXPECT_EQ(ProbeEvents(), (Events{"A:Awake", "A:OnEnable", "A:Start", "A:Update"}));
  p.SetEnabled(false);
  m.Frames(1);
  EXPECT_EQ(ProbeEvents().back(), "A:OnDisable");
  // Of the three frames run, only the middle one found the component enabled on an active object.
  EXPECT_EQ(p.updates, 1);
}

TEST(Lifecycle, InactiveObjectWaitsForItsFirstActivation) {
  testing_support::SceneData data({"S"});
  data.Scene(0, R"({ "objects": [
    { "name": "Parent", "active": false, "children": [
      { "name": "B", "components": [ { "type": "Probe", "logUpdates": true } ] } ] } ] })");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  m.Frames(3);
  EXPECT_TRUE(ProbeEvents().empty()) << "nothing runs under an inactive parent";
  eng::Object* parent = m.world().FindAny("Parent");
  ASSERT_NE(parent, nullptr);
  // The two flags differ here: the child's own switch is on, but its parent's state keeps it
  // inactive in the hierarchy.
  EXPECT_FALSE(parent->child(0)->activeInHierarchy());
  EXPECT_TRUE(parent->child(0)->activeSelf());
  parent->SetActive(true);
  // No frame has run since the switch, so Awake and OnEnable happen inside SetActive itself. Start
  // waits for the next frame.
  EXPECT_EQ(ProbeEvents(), (Events{"B:Awake", "B:OnEnable"}));
  m.Frames(1);
  EXPECT_EQ(ProbeEvents(), (Events{"B:Awake", "B:OnEnable", "B:Start", "B:Update"}));
  parent->SetActive(false);
  EXPECT_EQ(ProbeEvents().back(), "B:OnDisable") << "a parent's deactivation reaches its children";
}

TEST(Lifecycle, ActivatedDuringUpdatesStartsBeforeItsFirstUpdate) {
  MiniWorld m;
  eng::World& w = m.world();
  eng::Object& a = w.CreateObject("A");
  eng::Object& b = w.CreateObject("B");
  b.SetActive(false);
  auto& pa = AddProbe(w, a);
  AddProbe(w, b);  // B's Update comes after A's in the frame
  m.Frames(1);
  ProbeEvents().clear();
  pa.target = &b;
  pa.flag = true;  // A switches B on inside its Update
  m.Frames(2);
  // The first frame gives A:Update, B:Awake and B:OnEnable; the second gives B:Start, A:Update and
  // B:Update. All pending starts thus run before any update of a frame, even though B updates
  // after A.
  EXPECT_EQ(ProbeEvents(), (Events{"A:Update", "B:Awake", "B:OnEnable", "B:Start", "A:Update", "B:Update"}))
      << "B is skipped in the frame that woke it and starts at the top of the next";
}

TEST(Lifecycle, DestroyDuringAFrameTakesEffectAtItsEnd) {
  MiniWorld m;
  eng::World& w = m.world();
  eng::Object& a = w.CreateObject("A");
  eng::Object& child = w.CreateObject("Child", &a);
  AddProbe(w, child);
  m.Frames(1);
  ProbeEvents().clear();
  // The reference outlives the object and can be tested afterwards, whereas `child` and `probe`
  // must not be touched once the frame has ended.
  eng::ObjRef ref(&child);
  // A delayed call asks for destruction inside the frame.
  auto& probe = *child.Get<Probe>();
  // Even a delay of 0 does not run the call here; it waits for the next frame. The lambda captures
  // locals by reference, so it has to run before this test returns.
  probe.Invoke(
      [&] {
        // Only the parent is named, yet the child's probe logs its end too: destruction takes the
        // whole subtree.
        w.Destroy(a);
        EXPECT_TRUE(ref) << "still there until the frame ends";
      },
      0.0, "kill");
  m.Frames(1);
  EXPECT_FALSE(ref) << "a destroyed object's references read none";
  EXPECT_EQ(ProbeEvents(), (Events{"Child:Update", "Child:OnDisable", "Child:OnDestroy"}))
      << "the frame's updates ran before the call that destroyed it";
  EXPECT_EQ(w.FindAny("Child"), nullptr);
}

TEST(Lifecycle, UpdateIsOptIn) {
  const eng::TypeInfo* quiet = testing_support::TestRegistry().Find("Quiet");
  const eng::TypeInfo* probe = testing_support::TestRegistry().Find("Probe");
  // Both lookups give null for an unknown name, so this stops the test before either pointer is
  // read.
  ASSERT_TRUE(quiet && probe);
  EXPECT_FALSE(quiet->hasUpdate);
  EXPECT_TRUE(probe->hasUpdate);
}
