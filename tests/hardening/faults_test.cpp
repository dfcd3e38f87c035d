// The save data under faults, on the real binary: kill -9 at random moments
// of a play session, a disk that is full from the start or fills during play,
// a save folder that is read-only, and a second copy on the same folder. Every committed value stays, the store
// opens afterwards, and the game says what happened in one line and plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "parking_paths.h"
#include "platform/store/sqlite_prefs.h"
#include "support/fixtures.h"

using testing_support::Child;
using testing_support::RunScript;
using testing_support::TempDir;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds run the game ten times slower: fewer, shorter sessions.
constexpr int kDefaultRounds = 8, kWrites = 400;
#else
constexpr int kDefaultRounds = 25, kWrites = 1500;
#endif

// The game itself as a child whose output the test reads as it comes.
int ExecParking(const std::vector<std::string>& args) {
  std::vector<std::string> all{PARKING_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(PARKING_BINARY, argv.data());
  return 127;
}
testing_support::ChildEntry parkingChild("parking", ExecParking);

int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// Opens the store as the game would; fails the test if it says anything.
std::map<std::string, int32_t> Read(const std::string& dir, const std::vector<std::string>& keys) {
  std::vector<std::string> said;
  eng::SqlitePrefs s(dir, [&](const std::string& m) { said.push_back(m); });
  EXPECT_TRUE(said.empty()) << "the store opens without a word: " << said.front();
  EXPECT_TRUE(s.persistent());
  std::map<std::string, int32_t> out;
  for (auto& k : keys) out[k] = s.GetInt(k);
  return out;
}

// A play session that writes as it goes: the first-run defaults, then rounds of
// preference writes and level completions (each pays 500). It prints "w KEY"
// once a write has returned, and "c CASH" once a completion has paid.
std::string Session(int round) {
  std::ostringstream s;
  s << "scene 1\npref CarSelect 1\nset MainMenu.LevelNo 1\n";
  for (int i = 1; i <= kWrites; ++i) {
    s << "pref r" << round << "k" << i << " " << i << "\necho w r" << round << "k" << i << "\n";
    if (i % 60 == 0) s << "scene 5\nstep\ncontact enter Finish\nstep\necho c\npref Cash\n";
  }
  return s.str();
}

struct Mount {
  std::string where;
  ~Mount() {
    if (!where.empty()) umount2(where.c_str(), MNT_DETACH);
  }
};

}  // namespace

TEST(HardeningFaults, KillNineDuringPlayLosesNothingCommitted) {
  TempDir save, scripts;
  const char* env = std::getenv("HARDENING_KILLS");
  const int kRounds = env ? std::atoi(env) : kDefaultRounds;
  std::mt19937 rng(2024);
  std::map<std::string, int32_t> committed;  // every key whose write had returned, over all rounds
  int32_t paid = 0;                          // the highest cash a completion had printed
  int killedMidWrite = 0;
  // Round 0 runs to its end, to learn how long a session takes on this build;
  // the later rounds are killed at a random moment within that time, from
  // start-up (store open, first-run defaults) to deep in the writes.
  std::chrono::microseconds session{0};
  for (int round = 0; round <= kRounds; ++round) {
    scripts.Write("s.txt", Session(round));
    auto started = std::chrono::steady_clock::now();
    Child c("parking", {"--headless", "--data-dir", save.path(), "--seed", "7", "--exec", scripts.File("s.txt")});
    std::string out;
    if (round == 0) {
      while (c.ReadSome(out, 1000)) {}
      ASSERT_EQ(c.Wait(), 0);
      session = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    } else {
      auto killAt = started + std::chrono::microseconds(
                                  std::uniform_int_distribution<int64_t>(0, session.count() * 11 / 10)(rng));
      bool ended = false;
      while (!ended && std::chrono::steady_clock::now() < killAt) ended = !c.ReadSome(out, 1);
      // A session that ran to its end before the kill says the machine got
      // faster (other jobs finished): aim the next kills within its time.
      if (ended)
        session = std::min(session, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - started));
    }
    c.Kill();
    int status = c.Wait();
    out += c.ReadRest();
    if (round > 0 && status == 128 + SIGKILL) ++killedMidWrite;
    std::istringstream lines(out);
    std::string line;
    bool cashNext = false;
    while (std::getline(lines, line)) {
      if (lines.eof() && out.back() != '\n') break;  // a line cut short by the kill
      if (cashNext) {
        paid = std::max(paid, static_cast<int32_t>(std::stoi(line)));
        cashNext = false;
      } else if (line.rfind("w ", 0) == 0) {
        std::string key = line.substr(2);
        committed[key] = std::stoi(key.substr(key.find('k') + 1));
      } else if (line == "c") {
        cashNext = true;
      }
    }
    std::vector<std::string> keys{"Cash", "FirstTime"};
    for (auto& [k, v] : committed) keys.push_back(k);
    auto got = Read(save.path(), keys);
    for (auto& [k, v] : committed)
      if (got[k] != v) {
        ADD_FAILURE() << "round " << round << ": " << k << " reads " << got[k] << ", committed " << v;
        break;
      }
    // A completion in flight may have paid without printing it; none is ever lost.
    EXPECT_GE(got["Cash"], paid) << "round " << round;
    EXPECT_EQ(got["Cash"] % 500, 0) << "round " << round;
    if (!committed.empty()) { EXPECT_EQ(got["FirstTime"], 1); }
  }
  EXPECT_GT(killedMidWrite, kRounds / 2) << "most kills land while the game runs (a session takes " << session.count()
                                         << " us)";
  EXPECT_GT(committed.size(), 50u) << "the sessions got far enough to write";
  EXPECT_GT(paid, 0) << "some completions paid before a kill";
  // And the game itself opens what the kills left.
  auto r = RunScript("expect pref FirstTime == 1\necho ok\n", save.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::cout << "kills survived: " << kRounds << " (" << killedMidWrite
            << " mid-session), committed values checked: " << committed.size() << "\n";
}

TEST(HardeningFaults, AFullDiskKeepsTheLastGoodValuesAndPlaysOn) {
  TempDir dir;
  Mount disk{dir.File("disk")};
  std::filesystem::create_directories(disk.where);
  if (mount("tmpfs", disk.where.c_str(), "tmpfs", 0, "size=1m") != 0) {
    std::string why = strerror(errno);
    disk.where.clear();
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << "): needs root";
  }
  const std::string save = disk.where + "/save";
  auto first = RunScript("scene 1\npref Cash 700\npref Car2 1\n", save);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(first.err, "");

  // Fill the disk, leaving `room` bytes.
  auto fill = [&](uint64_t room) {
    struct statvfs st {};
    ASSERT_EQ(statvfs(disk.where.c_str(), &st), 0);
    uint64_t freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    std::ofstream f(disk.where + "/filler", std::ios::binary | std::ios::app);
    std::string block(4096, 'x');
    for (uint64_t n = 0; n + room + block.size() <= freeBytes; n += block.size()) f << block;
  };

  // Full from the start: the store cannot open for writing, the saved values are read.
  fill(0);
  auto full = RunScript(
      "expect pref Cash == 700\nexpect pref Car2 == 1\npref Cash 1200\nexpect pref Cash == 1200\n"
      "scene 2\nstep 5\necho played\n",
      save);
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.out, "played\n");
  // One line as it starts, and one at quit for what never found room.
  EXPECT_EQ(Lines(full.err), 2) << full.err;
  EXPECT_NE(full.err.find(save + "/prefs.db"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("saved progress is read"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("1 values played while saving failed could not be saved"), std::string::npos) << full.err;
  std::filesystem::remove(disk.where + "/filler");
  EXPECT_EQ(Read(save, {"Cash"})["Cash"], 700) << "the last good value";

  // Fills during play: the writes that no longer fit are told once; the game goes on.
  fill(40 * 1024);
  std::string writes;
  for (int i = 0; i < 300; ++i)
    writes += "pref junk" + std::to_string(i) + "_" + std::string(200, 'j') + " " + std::to_string(i) + "\n";
  auto filling = RunScript(writes + "pref Cash 900\nexpect pref Cash == 900\nscene 2\nstep 5\necho played\n", save);
  EXPECT_EQ(filling.status, 0) << filling.err;
  EXPECT_EQ(filling.out, "played\n");
  EXPECT_NE(filling.err.find("cannot"), std::string::npos) << "the full disk is told: " << filling.err;
  EXPECT_LE(Lines(filling.err), 2) << filling.err;  // the failure, and perhaps "saving works again"
  std::filesystem::remove(disk.where + "/filler");
  // Room again: the store opens without a word, holds what it held, and nothing half-written.
  std::vector<std::string> keys{"Cash", "Car2"};
  for (int i = 0; i < 300; ++i) keys.push_back("junk" + std::to_string(i) + "_" + std::string(200, 'j'));
  auto after = Read(save, keys);
  EXPECT_TRUE(after["Cash"] == 700 || after["Cash"] == 900) << after["Cash"];
  EXPECT_EQ(after["Car2"], 1);
  for (int i = 0; i < 300; ++i) {
    int32_t v = after[keys[static_cast<size_t>(i) + 2]];
    EXPECT_TRUE(v == 0 || v == i) << "junk" << i << " reads " << v;
  }
  auto again = RunScript("pref Cash 1500\n", save);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(Read(save, {"Cash"})["Cash"], 1500) << "saving works once there is room";
}

TEST(HardeningFaults, AReadOnlySaveFolderKeepsTheLastGoodValuesAndPlaysOn) {
  TempDir dir;
  const std::string save = dir.File("save");
  auto first = RunScript("scene 1\npref Cash 700\npref Car2 1\n", save);
  ASSERT_EQ(first.status, 0) << first.err;
  // As root, file modes do not stop writes: a read-only bind mount does.
  Mount ro{dir.File("ro")};
  std::filesystem::create_directories(ro.where);
  if (mount(save.c_str(), ro.where.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    std::string why = strerror(errno);
    ro.where.clear();
    GTEST_SKIP() << "cannot bind-mount here (" << why << "): needs root";
  }
  if (mount(nullptr, ro.where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make a bind mount read-only here (" << strerror(errno) << ")";
  auto r = RunScript(
      "expect pref Cash == 700\nexpect pref Car2 == 1\npref Cash 1200\nexpect pref Cash == 1200\n"
      "scene 1\nscene 2\nstep 5\necho played\n",
      ro.where);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "played\n");
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(ro.where + "/prefs.db"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kept in memory only"), std::string::npos) << r.err;
  EXPECT_EQ(Read(save, {"Cash"})["Cash"], 700) << "the last good value";
}

TEST(HardeningFaults, ASecondCopyOnOneSaveFolderStopsAndTheFirstKeepsItsProgress) {
  TempDir save;
  auto before = RunScript("scene 1\npref Cash 700\n", save.path());
  ASSERT_EQ(before.status, 0) << before.err;
  Child running("parking", {"--headless", "--data-dir", save.path(), "--scene", "1"});
  // Until the first copy holds the folder.
  bool held = false;
  for (int i = 0; i < 500 && !held; ++i) {
    int fd = open(save.File("parking.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);  // releases it when it was this test that got it
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(held) << "the running copy never locked its save folder";
  auto second = RunScript("pref Cash 5\n", save.path());
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err,
            "parking: the game is already running with the save folder " + save.path() + "; close it first\n");
  EXPECT_EQ(second.out, "");
  std::ifstream log(save.File("parking.log"));
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("parking: the game is already running with the save folder"), std::string::npos)
      << "the save log holds it too: " << logged;
  running.Kill();
  EXPECT_EQ(Read(save.path(), {"Cash"})["Cash"], 700);
  auto after = RunScript("expect pref Cash == 700\npref Cash 800\n", save.path());
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.err, "") << "the folder is free once the first copy has gone";
}
