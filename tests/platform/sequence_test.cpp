// Timed sequences and delayed calls: game-time, real-time and next-frame
// waits; the owner's deactivation or destruction ends them without their
// remaining steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/fixtures.h"
#include "support/test_types.h"

using testing_support::MiniWorld;
using testing_support::Probe;
using testing_support::ProbeEvents;

namespace {

// Tells only that the event is somewhere in the log since it was last cleared, not when or how
// often it came.
bool Saw(const std::string& e) {
  auto& ev = ProbeEvents();
  return std::find(ev.begin(), ev.end(), e) != ev.end();
}

// Frames of 1/60 s until `event` shows, at most `limit`; the count, or -1.
int FramesUntil(MiniWorld& m, const std::string& event, int limit) {
  // A frame runs before each look at the log, so the lowest result is 1, even for an event that
  // was already there. Callers check such events with Saw first.
  for (int n = 1; n <= limit; ++n) {
    m.Frames(1);
    if (Saw(event)) return n;
  }
  return -1;
}

// Lives inside a coroutine and reports, through its destructor, the moment that coroutine's frame
// is destroyed, whether or not the body finished.
struct Guard {
  bool* gone;
  ~Guard() { *gone = true; }
};

// Stops at a one-second wait with a Guard alive. If it is ended there, `gone` becomes true while
// `reached` stays false. Both pointers must stay valid until the coroutine is gone, since the
// Guard writes on its way out.
eng::Task Guarded(bool* reached, bool* gone) {
  Guard g{gone};
  co_await eng::WaitSeconds(1);
  *reached = true;
}

// The members are initialised in the order written, and each needs the one before it: the object
// comes from the world and the probe goes onto the object. Reordering them would use a world that
// does not exist yet.
struct Fixture {
  MiniWorld m;
  eng::Object& obj = m.world().CreateObject("A");
  Probe& probe = m.world().AddComponent<Probe>(obj);
  // By now adding the probe has logged its Awake and OnEnable; clearing them lets each test start
  // from an empty log.
  Fixture() { ProbeEvents().clear(); }
};

}  // namespace

TEST(Sequence, GameTimeWaitTakesItsSecondsOfFrames) {
  Fixture f;
  f.probe.StartSequence(f.probe.Steps(), "Steps");
  EXPECT_TRUE(Saw("A:step1")) << "a sequence runs at once up to its first wait";
  // One second at 1/60 s a frame is 60 frames. The second count starts from the frame that showed
  // step2, so it is 60 again.
  EXPECT_EQ(FramesUntil(f.m, "A:step2", 1000), 60);
  EXPECT_EQ(FramesUntil(f.m, "A:step3", 1000), 60);
  // After its last step the sequence is taken off the owner's list, not kept as finished.
  EXPECT_EQ(f.m.world().RunningSequences(&f.probe), 0u);
}

TEST(Sequence, GameTimeWaitStretchesAHundredfoldWhenPaused) {
  Fixture f;
  f.m.world().time().timeScale = 0.01f;
  f.probe.StartSequence(f.probe.Steps(), "Steps");
  int frames = FramesUntil(f.m, "A:step2", 100000);
  // The margin of 2 frames allows for rounding when thousands of tiny time steps are added up.
  EXPECT_NEAR(frames, 6000, 2) << "1 s of game time at scale 0.01 is 100 s of 1/60 s frames";
}

TEST(Sequence, RealTimeWaitIgnoresTheTimeScale) {
  Fixture f;
  f.m.world().time().timeScale = 0.01f;
  f.probe.StartSequence(f.probe.RealSteps(), "RealSteps");
  EXPECT_EQ(FramesUntil(f.m, "A:step2", 100000), 60);
  // The scale changes while the second wait is already running, and the count must still be 60.
  f.m.world().time().timeScale = 1;
  EXPECT_EQ(FramesUntil(f.m, "A:step3", 100000), 60);
}

TEST(Sequence, NextFrameWaitsOneFrame) {
  Fixture f;
  f.probe.StartSequence(f.probe.Frames(), "Frames");
  EXPECT_TRUE(Saw("A:frame1"));
  EXPECT_EQ(FramesUntil(f.m, "A:frame2", 10), 1);
  EXPECT_EQ(FramesUntil(f.m, "A:frame3", 10), 1);
}

TEST(Sequence, ResumesAfterTheFramesUpdates) {
  Fixture f;
  f.probe.logUpdates = true;
  f.m.Frames(1);
  ProbeEvents().clear();
  f.probe.StartSequence(f.probe.Frames(), "Frames");
  f.m.Frames(1);
  // frame1 is logged by StartSequence itself, before the frame begins. Within the frame the update
  // comes first and the waiting sequence goes on after it.
  EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"A:frame1", "A:Update", "A:frame2"}));
}

TEST(Sequence, EndsWithoutItsRemainingStepsWhenTheOwnerIsDeactivated) {
  Fixture f;
  bool reached = false, gone = false;
  f.probe.StartSequence(Guarded(&reached, &gone), "Guarded");
  f.probe.StartSequence(f.probe.Steps(), "Steps");
  // Thirty frames are half a second, so both sequences are still inside their one-second waits.
  f.m.Frames(30);
  EXPECT_EQ(f.m.world().RunningSequences(&f.probe), 2u);
  f.obj.SetActive(false);
  // No frame has run since the switch, so the sequences end inside SetActive, not at the next
  // frame.
  EXPECT_EQ(f.m.world().RunningSequences(&f.probe), 0u);
  EXPECT_TRUE(gone) << "the sequence's frame is destroyed, running its destructors";
  f.m.Frames(200);
  f.obj.SetActive(true);
  f.m.Frames(200);
  EXPECT_FALSE(reached);
  EXPECT_FALSE(Saw("A:step2")) << "reactivation does not bring it back";
}

TEST(Sequence, EndsWhenAParentIsDeactivated) {
  MiniWorld m;
  eng::Object& parent = m.world().CreateObject("P");
  eng::Object& child = m.world().CreateObject("C", &parent);
  auto& probe = m.world().AddComponent<Probe>(child);
  probe.StartSequence(probe.Steps(), "Steps");
  parent.SetActive(false);
  // The parent is switched back on with no frame in between, so the deactivation itself must end
  // the child's sequence; a check made once a frame would miss it.
  parent.SetActive(true);
  m.Frames(200);
  EXPECT_FALSE(Saw("C:step2"));
}

TEST(Sequence, EndsWithoutItsRemainingStepsWhenTheOwnerIsDestroyed) {
  Fixture f;
  bool reached = false, gone = false;
  f.probe.StartSequence(Guarded(&reached, &gone), "Guarded");
  f.m.Frames(30);
  f.m.world().Destroy(f.obj);
  f.m.Frames(200);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(reached);
  // Without an argument the count covers the whole world, which avoids using the probe, now
  // destroyed.
  EXPECT_EQ(f.m.world().RunningSequences(), 0u);
}

TEST(Sequence, DisablingTheComponentAloneDoesNotEndIt) {
  // As the game's engine does: only the object's activation ends sequences.
  Fixture f;
  f.probe.StartSequence(f.probe.Steps(), "Steps");
  f.probe.SetEnabled(false);
  EXPECT_EQ(FramesUntil(f.m, "A:step2", 1000), 60);
}

TEST(Sequence, NeverRunsOnAnInactiveObject) {
  Fixture f;
  f.obj.SetActive(false);
  // Calling Steps() makes the coroutine without running its body, and on an inactive object
  // StartSequence drops it, so not even the part before the first wait runs.
  f.probe.StartSequence(f.probe.Steps(), "Steps");
  EXPECT_FALSE(Saw("A:step1"));
  EXPECT_EQ(f.m.world().RunningSequences(), 0u);
}

TEST(Sequence, StartsByName) {
  Fixture f;
  EXPECT_TRUE(f.m.world().StartSequence(f.probe, "Steps"));
  EXPECT_TRUE(Saw("A:step1"));
  // An unknown name is answered with false; it does not throw.
  EXPECT_FALSE(f.m.world().StartSequence(f.probe, "NoSuchSequence"));
}

TEST(Sequence, AnEscapingErrorIsNotSwallowed) {
  Fixture f;
  // The wait comes first so that the error is thrown in a later frame, out of Frames, and not
  // inside StartSequence. The lambda captures nothing, so the coroutine does not depend on the
  // lambda object staying alive.
  auto boom = []() -> eng::Task {
    co_await eng::NextFrame();
    throw std::runtime_error("boom");
  };
  f.probe.StartSequence(boom(), "boom");
  EXPECT_THROW(f.m.Frames(1), std::runtime_error);
}

TEST(DelayedCall, RunsOnceItsDelayHasPassed) {
  Fixture f;
  eng::LogCapture cap(f.m.log);
  f.probe.Later();  // "later" after 2 s of game time
  // 119 frames are just short of 2 s, and the 120th completes it, so the call may be neither a
  // frame early nor a frame late.
  f.m.Frames(119);
  EXPECT_TRUE(cap.lines().empty());
  f.m.Frames(1);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"later"});
  f.m.Frames(300);
  EXPECT_EQ(cap.lines().size(), 1u) << "once";
}

TEST(DelayedCall, FollowsTheTimeScale) {
  Fixture f;
  eng::LogCapture cap(f.m.log);
  f.m.world().time().timeScale = 0.5f;
  f.probe.Later();
  // At half speed, 2 s of game time take 4 s of frames, which is 240; this stops one short.
  f.m.Frames(239);
  EXPECT_TRUE(cap.lines().empty());
  f.m.Frames(1);
  EXPECT_EQ(cap.lines().size(), 1u);
}

TEST(DelayedCall, EndsWithItsOwner) {
  Fixture f;
  eng::LogCapture cap(f.m.log);
  f.probe.Later();
  f.m.Frames(60);
  f.obj.SetActive(false);
  // Switching back on does not restore the call. The 360 frames in total are three times what it
  // would have needed.
  f.obj.SetActive(true);
  f.m.Frames(300);
  EXPECT_TRUE(cap.lines().empty());
}

TEST(Time, FramesCountGameAndRealTime) {
  MiniWorld m;
  eng::Time& t = m.world().time();
  t.timeScale = 0.01f;
  m.Frames(60);
  // Sixty frames of 1/60 s make one real second but only 0.01 s of game time at this scale.
  EXPECT_NEAR(t.realtime, 1.0, 1e-4);
  EXPECT_NEAR(t.time, 0.01, 1e-5);
  EXPECT_FLOAT_EQ(t.deltaTime, 1.0f / 60.0f * 0.01f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 1.0f / 60.0f);
  EXPECT_EQ(t.frameCount, 60u);
  m.world().Frame(5.0f);  // a stall is taken as at most maximumDeltaTime
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, t.maximumDeltaTime);
}
