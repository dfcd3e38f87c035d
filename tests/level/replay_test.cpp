// Recorded attempts played again: on levels whose moving parts carry the car,
// from memory and from a file in a world of its own, and files refused.
#include "level/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "level/recording.h"
#include "platform/engine/components.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::TempDir;
using testing_support::WorldHarness;

std::string StartFun(int level) {
  return "pref CarSelect 1\nset MainMenu.LevelNo " + std::to_string(level) + "\nscene 3\nstep\nwait 5.1\n";
}

std::string Pose(WorldHarness& h) { return h.Run("get FunParking.Car1.position\nget FunParking.Car1.rotation"); }

struct Moving {
  const char* what;
  int level;
};
class ReplayMoving : public ::testing::TestWithParam<Moving> {};

TEST_P(ReplayMoving, AParkPlaysAgainToTheSameBits) {
  TempDir dir;
  std::string file = dir.File("run.rec");
  std::string parked;
  {
    WorldHarness h;
    h.Run(StartFun(GetParam().level));
    h.Run("bot");
    parked = Pose(h);
    EXPECT_EQ(h.Run("record " + file).rfind("recorded Fun " + std::to_string(GetParam().level), 0), 0u);
    std::string out, err;
    ASSERT_TRUE(h.TryRun("replay", out, err)) << err;
    EXPECT_NE(out.find("the car ended where it did"), std::string::npos) << out;
    EXPECT_EQ(Pose(h), parked);
  }
  // A bug report's file, played in a world that never saw the attempt.
  WorldHarness fresh;
  std::string out, err;
  ASSERT_TRUE(fresh.TryRun("play " + file, out, err)) << err;
  EXPECT_EQ(Pose(fresh), parked);
  EXPECT_EQ(fresh.Run("get ParkingF.Parked"), "true\n");
}
INSTANTIATE_TEST_SUITE_P(Replay, ReplayMoving, ::testing::Values(Moving{"Lift", 10}, Moving{"Platform", 11}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(Replay, ABadFileIsRefusedWithItsName) {
  TempDir dir;
  std::string good;
  {
    WorldHarness h;
    h.Run(StartFun(1) + "drive 1 0 0\nwait 2\nrecord " + dir.File("good.rec"));
    std::ifstream in(dir.File("good.rec"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(good.size(), 100u);
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  std::string newer = good;
  newer[4] = 9;
  struct Case {
    const char* name;
    std::string bytes;  // none: no file at all
    const char* says;
  } cases[] = {
      {"missing.rec", "", "no such recording"},
      {"cut.rec", good.substr(0, good.size() / 3), "cut short"},
      {"tail.rec", good.substr(0, good.size() - 2), "cut short"},
      {"foreign.rec", "{\"json\": true}\n", "not a recording"},
      {"flipped.rec", flipped, "damaged"},
      {"newer.rec", newer, "recording format 9"},
  };
  WorldHarness h;
  h.Run("scene 0\nstep");
  for (const Case& c : cases) {
    if (!c.bytes.empty()) dir.Write(c.name, c.bytes);
    std::string out, err;
    EXPECT_FALSE(h.TryRun("play " + dir.File(c.name), out, err)) << c.name;
    EXPECT_NE(err.find(dir.File(c.name) + ": " + c.says), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  }
  EXPECT_EQ(h.Run("scene"), "0\n");  // nothing was played
}

// A minute of input that never holds still, and a car always moving.
TEST(Replay, AMinuteOfRestlessInputStaysSmallAndComesBackExactly) {
  level::Recording r;
  r.version = "1.0.0";
  r.mode = "Fun";
  r.level = 3;
  for (int i = 0; i < 3600; ++i) {
    level::RecordedFrame f;
    f.dt = 1.0f / 60;
    f.throttle = i % 300 < 200 ? 0.8f : 0;
    f.brake = i % 300 < 200 ? 0 : 1;
    f.steer = std::sin(static_cast<float>(i) * 0.01f);
    f.gear = i > 1800 ? 1.0f : 0.0f;
    f.view = i / 1000;
    f.position = {static_cast<float>(i) * 0.08f, 0.4f, std::cos(static_cast<float>(i) * 0.005f) * 30};
    f.rotation = eng::Quat::AxisAngle({0, 1, 0}, static_cast<float>(i) * 0.1f);
    r.frames.push_back(f);
  }
  std::string bytes = level::Encode(r);
  EXPECT_LT(bytes.size(), 18000u);  // every input moves every frame: the worst case
  level::Recording back;
  std::string err;
  ASSERT_TRUE(level::Decode(bytes, back, err)) << err;
  ASSERT_EQ(back.frames.size(), r.frames.size());
  for (size_t i = 0; i < r.frames.size(); ++i) {
    const auto &a = r.frames[i], &b = back.frames[i];
    ASSERT_TRUE(a.steer == b.steer && a.throttle == b.throttle && a.brake == b.brake && a.gear == b.gear &&
                a.view == b.view && a.dt == b.dt)
        << "frame " << i;
    ASSERT_LT(eng::Length(a.position - b.position), 0.03f) << "frame " << i;
  }
}

TEST(Replay, RecordingStopsAtTenMinutes) {
  TempDir dir;
  WorldHarness h;
  h.Run(StartFun(1) + "log\ndt 0.1\nwait 610\nrecord " + dir.File("long.rec"));
  EXPECT_NE(h.Run("log").find("recording: stopped at 10 minutes"), std::string::npos);
  level::Recording r;
  std::string err;
  ASSERT_TRUE(level::LoadRecording(dir.File("long.rec"), r, err)) << err;
  EXPECT_LE(r.Seconds(), level::Recording::kMaxSeconds + 0.2);
  EXPECT_GE(r.Seconds(), level::Recording::kMaxSeconds - 0.2);
}

void UseGhosts(WorldHarness& h, const TempDir& dir) {
  h.world().FindSystem<level::Replays>()->SetGhostFolder(dir.path());
}

// Drives Fun 10 without parking: the same inputs every time.
const char* kDrive = "drive 0.5 0 0.3\nwait 4\ndrive 0.4 0 -0.4\nwait 3\ndrive 0 1 0\nwait 2\n";

TEST(Ghost, TheBestParkRacesAlongAndChangesNothing) {
  TempDir dir;
  {
    WorldHarness h;
    UseGhosts(h, dir);
    h.Run(StartFun(10) + "bot");
  }
  ASSERT_TRUE(std::filesystem::exists(dir.File("ghost_fun_10.rec")));
  std::string without, with;
  {
    WorldHarness h;
    h.Run(StartFun(10) + kDrive);
    without = Pose(h) + h.Run("get ParkingF.count");
  }
  WorldHarness h;
  UseGhosts(h, dir);
  h.Run(StartFun(10));
  EXPECT_EQ(h.Run("active Ghost"), "1\n");
  eng::Object* ghost = h.world().Find("Ghost");
  ASSERT_NE(ghost, nullptr);
  eng::Vec3 ghostAt = ghost->position();
  h.Run(kDrive);
  with = Pose(h) + h.Run("get ParkingF.count");
  EXPECT_EQ(with, without);
  EXPECT_GT(eng::Length(ghost->position() - ghostAt), 1.0f);  // it drove its own way
  // A shape and nothing else: no tag, collider or behaviour.
  EXPECT_TRUE(ghost->tag().empty() || ghost->tag() == "Untagged") << ghost->tag();
  ASSERT_EQ(ghost->components().size(), 1u);
  const auto* shape = dynamic_cast<eng::MeshRenderer*>(ghost->components()[0].get());
  ASSERT_NE(shape, nullptr);
  // Once the car shows, the ghost is that car's shape (its farthest file), not a box.
  EXPECT_TRUE(shape->enabled());
  EXPECT_NE(shape->model.find("_lod2.glb"), std::string::npos) << shape->model;
}

TEST(Ghost, AStaleOrSwitchedOffGhostStaysAway) {
  TempDir dir;
  {
    WorldHarness h;
    UseGhosts(h, dir);
    h.Run(StartFun(10) + "bot");
  }
  level::Recording best;
  std::string err;
  ASSERT_TRUE(level::LoadRecording(dir.File("ghost_fun_10.rec"), best, err)) << err;
  struct Case {
    const char* what;
    uint64_t hash;
    const char* version;
    int ghostKey;
    bool logged;
  } cases[] = {
      {"level data changed", best.levelHash ^ 1, best.version.c_str(), 0, true},
      {"another version", best.levelHash, "0.9.0", 0, true},
      {"switched off", best.levelHash, best.version.c_str(), 1, false},
  };
  for (const Case& c : cases) {
    level::Recording g = best;
    g.levelHash = c.hash;
    g.version = c.version;
    ASSERT_TRUE(level::SaveRecording(dir.File("ghost_fun_10.rec"), g, err)) << err;
    WorldHarness h;
    UseGhosts(h, dir);
    h.Run("pref Ghost " + std::to_string(c.ghostKey) + "\nlog\n" + StartFun(10));
    std::string log = h.Run("log");
    std::string out;
    EXPECT_FALSE(h.TryRun("active Ghost", out, err) && out == "1\n") << c.what;
    EXPECT_EQ(log.find("ghost: " + dir.File("ghost_fun_10.rec") + " was recorded on other level data") !=
                  std::string::npos,
              c.logged)
        << c.what << ": " << log;
    EXPECT_EQ(std::filesystem::exists(dir.File("ghost_fun_10.rec")), !c.logged) << c.what;
  }
}

// Every process-wide field as the console prints it.
std::string Statics(WorldHarness& h) {
  std::string all;
  for (auto& t : h.world().registry().types())
    for (auto& f : t->fields)
      if (f.isStatic) all += t->name + "." + f.name + "=" + f.print(nullptr) + "\n";
  return all;
}

TEST(Watch, APlaysItsOwnWorldAndTheGameKeepsEverything) {
  WorldHarness h;
  h.Run(StartFun(10) + "bot\nwait 1");
  std::string before = Statics(h) + Pose(h) + h.Run("pref Cash\npref FunComplete\nscene");
  size_t writes = h.prefs.writes.size();
  std::string out, err;
  ASSERT_TRUE(h.TryRun("watch", out, err)) << err;
  EXPECT_NE(out.find("watched: played Fun 10"), std::string::npos) << out;
  EXPECT_NE(out.find("the car ended where it did"), std::string::npos) << out;
  EXPECT_EQ(Statics(h) + Pose(h) + h.Run("pref Cash\npref FunComplete\nscene"), before);
  EXPECT_EQ(h.prefs.writes.size(), writes);
  // The game goes on from where it was.
  h.Run("wait 5");
  EXPECT_EQ(h.Run("get FunParking.completePanel.active"), "true\n");
}

// The car's pose equals the park's to the bit.
bool EndsAtThePark(const eng::Object& car, const level::Recording& park) {
  eng::Vec3 at = car.position();
  eng::Quat q = car.rotation();
  return std::memcmp(&at, &park.endPosition, sizeof at) == 0 && std::memcmp(&q, &park.endRotation, sizeof q) == 0;
}

eng::Object* Car(eng::World& w) {
  for (eng::Object* o : w.FindAllWithTag("Player"))
    if (o->Get<eng::CarController>()) return o;
  return nullptr;
}

// WATCH on the complete panel: the park plays in a world standing in for the
// game's, frame by frame, to the park's own bits; SKIP ends it early; either
// way the game comes back with nothing changed.
TEST(Watch, TheCompletePanelsButtonPlaysTheParkOnItsOwnAndSkipEndsIt) {
  WorldHarness h;
  h.Run(StartFun(10) + "bot\nwait 6");
  ASSERT_EQ(h.Run("get FunParking.completePanel.active"), "true\n");
  const level::Recording park = *h.world().FindSystem<level::Replays>()->last();
  auto state = [&] {
    return Statics(h) + Pose(h) + h.Run("pref Cash\npref FunComplete\nscene\nget FunParking.completePanel.active");
  };
  const std::string before = state();
  const size_t writes = h.prefs.writes.size();
  const uint64_t frames = h.world().time().frameCount;
  h.Run("log\npress ReplayButtons.Watch\nstep");
  ASSERT_TRUE(h.world().stoodIn());
  eng::World& own = h.world().shown();
  ASSERT_NE(&own, &h.world());
  {
    std::string out, err;  // the game's world runs no frames to play in meanwhile
    EXPECT_FALSE(h.TryRun("replay", out, err));
    EXPECT_NE(err.find("a playback is on the screen"), std::string::npos) << err;
  }
  level::Replays& playback = *own.FindSystem<level::Replays>();
  for (int i = 0; i < 5000 && !playback.playedOut(); ++i) h.Run("step");
  ASSERT_TRUE(playback.playedOut());
  ASSERT_TRUE(Car(own));
  EXPECT_TRUE(EndsAtThePark(*Car(own), park)) << "the playback's car is not where the park left it";
  for (int i = 0; i < 600 && h.world().stoodIn(); ++i) h.Run("step");
  EXPECT_FALSE(h.world().stoodIn());
  EXPECT_EQ(h.Run("log").find("watch:"), std::string::npos);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(h.prefs.writes.size(), writes);
  EXPECT_EQ(h.world().time().frameCount, frames) << "the game ran frames under the playback";

  // SKIP (a button of the playback's own) brings the game back before the end.
  h.Run("press ReplayButtons.Watch\nstep 30");
  ASSERT_TRUE(h.world().stoodIn());
  eng::Object* skip = h.world().shown().Find("Skip");
  ASSERT_TRUE(skip && skip->Get<eng::Button>());
  EXPECT_TRUE(skip->Get<eng::Button>()->Press());
  h.Run("step");
  EXPECT_FALSE(h.world().stoodIn());
  EXPECT_EQ(state(), before);
  EXPECT_EQ(h.prefs.writes.size(), writes);
  // The game goes on from its complete panel.
  h.Run("press FunParking.Next\nwait 2");
  EXPECT_EQ(h.Run("get MainMenu.LevelNo"), "11\n");
}

// A rival level: the menu's random draw of the rival is part of the start
// state, so the run comes back to the same bits whatever the menu draws next.
TEST(Replay, ARivalLevelPlaysAgainToTheSameBitsWhateverTheMenuDrawsNext) {
  WorldHarness h;
  h.Run("pref CarSelect 1\npref RivalSelection 3\nset MainMenu.LevelNo 2\npref mode 6\nscene 6\nstep\nwait 5.1\nbot");
  const level::Recording park = *h.world().FindSystem<level::Replays>()->last();
  ASSERT_EQ(park.mode, "Multi");
  ASSERT_EQ(park.rivalSelection, 3);
  h.Run("pref RivalSelection 5");  // the menu's next draw
  for (const char* cmd : {"watch", "replay"}) {
    std::string out, err;
    ASSERT_TRUE(h.TryRun(cmd, out, err)) << cmd << ": " << err;
    EXPECT_NE(out.find("the car ended where it did"), std::string::npos) << cmd << ": " << out;
  }
  ASSERT_TRUE(Car(h.world()));
  EXPECT_TRUE(EndsAtThePark(*Car(h.world()), park));
}

// A park with a pause in it (the pause panel slows the game, a frame under a
// full-screen ad runs none of it): the playback goes slow and stands still
// where the attempt did, and ends on the same bits.
TEST(Replay, AnAttemptWithPausesPlaysAgainToTheSameBits) {
  // Holds the game as a full-screen ad does.
  struct Hold final : eng::System {
    std::string PauseReason(const eng::World&) const override { return "held"; }
  } hold;
  WorldHarness h;
  h.Run(StartFun(10) + "drive 0.4 0 0\nwait 0.6\npress FunParking.Pause\nstep 90\npress FunParking.Resume\nstep 20");
  h.world().AddSystem(&hold);
  h.Run("step 40");
  h.world().RemoveSystem(&hold);
  h.Run("bot");
  const level::Recording park = *h.world().FindSystem<level::Replays>()->last();
  ASSERT_EQ(h.Run("get ParkingF.Parked"), "true\n");
  for (const char* cmd : {"watch", "replay"}) {
    std::string out, err;
    ASSERT_TRUE(h.TryRun(cmd, out, err)) << cmd << ": " << err;
    EXPECT_NE(out.find("the car ended where it did"), std::string::npos) << cmd << ": " << out;
  }
  EXPECT_TRUE(EndsAtThePark(*Car(h.world()), park));
}

}  // namespace
