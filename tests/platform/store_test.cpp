// The preference store on disk (design.md): absent keys read 0,
// every write is committed before SetInt returns, a kill -9 loses nothing
// committed, a file that is not a store is moved aside, and an unwritable
// folder is reported instead of crashing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "platform/store/sqlite_prefs.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::TempDir;

namespace {

struct Reports {
  std::vector<std::string> lines;
  eng::SqlitePrefs::Report fn() {
    return [this](const std::string& m) { lines.push_back(m); };
  }
};

// The child of the kill test: writes until it is killed, printing each value
// once SetInt has returned. Keys: "counter" = i and one new key "k<i>" = i.
int StoreWriter(const std::vector<std::string>& args) {
  eng::SqlitePrefs store(args.at(0), [](const std::string& m) { fprintf(stderr, "%s\n", m.c_str()); });
  if (!store.persistent()) return 3;
  for (int32_t i = store.GetInt("counter") + 1;; ++i) {
    store.SetInt("k" + std::to_string(i), i);
    store.SetInt("counter", i);
    printf("%d\n", i);
    fflush(stdout);
  }
}
testing_support::ChildEntry storeWriter("store-writer", StoreWriter);

// A child that writes a few values and ends normally.
int StoreSetter(const std::vector<std::string>& args) {
  eng::SqlitePrefs store(args.at(0), nullptr);
  for (size_t i = 1; i + 1 < args.size(); i += 2) store.SetInt(args[i], std::stoi(args[i + 1]));
  return 0;
}
testing_support::ChildEntry storeSetter("store-setter", StoreSetter);

}  // namespace

TEST(Store, AbsentKeysReadZeroAndWritesReadBack) {
  TempDir dir;
  Reports r;
  eng::SqlitePrefs s(dir.path(), r.fn());
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.GetInt("Cash"), 0);
  EXPECT_EQ(s.GetInt(""), 0);
  s.SetInt("Cash", 1500);
  s.SetInt("cash", -3);  // keys are case-sensitive
  s.SetInt("Min", INT32_MIN);
  s.SetInt("Max", INT32_MAX);
  EXPECT_EQ(s.GetInt("Cash"), 1500);
  EXPECT_EQ(s.GetInt("cash"), -3);
  EXPECT_EQ(s.GetInt("Min"), INT32_MIN);
  EXPECT_EQ(s.GetInt("Max"), INT32_MAX);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(s.path(), dir.path() + "/prefs.db");
}

TEST(Store, ValuesSurviveAReopen) {
  TempDir dir;
  {
    eng::SqlitePrefs s(dir.path(), nullptr);
    s.SetInt("Cash", 500);
    s.SetInt("Cash", 1000);
    s.SetInt("Car3Color2", 1);
  }
  eng::SqlitePrefs s(dir.path(), nullptr);
  EXPECT_EQ(s.GetInt("Cash"), 1000);
  EXPECT_EQ(s.GetInt("Car3Color2"), 1);
  EXPECT_EQ(s.GetInt("Car3Color3"), 0);
}

TEST(Store, ValuesSurviveAProcessRestart) {
  TempDir dir;
  Child a("store-setter", {dir.path(), "Cash", "2500", "Sound", "1"});
  EXPECT_EQ(a.Wait(), 0);
  Child b("store-setter", {dir.path(), "Cash", "2600"});
  EXPECT_EQ(b.Wait(), 0);
  eng::SqlitePrefs s(dir.path(), nullptr);
  EXPECT_EQ(s.GetInt("Cash"), 2600);
  EXPECT_EQ(s.GetInt("Sound"), 1);
}

TEST(Store, KillDuringWritesLosesNothingCommitted) {
  TempDir dir;
  std::mt19937 rng(12345);
  int32_t last = 0;  // the highest value a child printed, over all rounds
  const int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    Child c("store-writer", {dir.path()});
    std::string out;
    // Let it get going (it prints once the store is open), then kill it at a
    // random moment, mostly in the middle of a write.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
      if (!c.ReadSome(out, 100)) break;
    ASSERT_NE(out.find('\n'), std::string::npos) << "the writer never wrote: status " << c.Wait();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
    c.Kill();
    EXPECT_EQ(c.Wait(), 128 + SIGKILL);
    out += c.ReadRest();
    // The last whole line is the last value SetInt had returned for.
    size_t end = out.rfind('\n');
    size_t start = out.rfind('\n', end - 1);
    int32_t printed = std::stoi(out.substr(start == std::string::npos ? 0 : start + 1, end));
    ASSERT_GT(printed, last) << "each round goes on from what the last one kept";
    last = printed;

    Reports r;
    eng::SqlitePrefs s(dir.path(), r.fn());
    EXPECT_TRUE(r.lines.empty()) << "the store opens after a kill: " << r.lines.front();
    int32_t counter = s.GetInt("counter");
    // The value being written when it died may or may not have been committed.
    EXPECT_TRUE(counter == printed || counter == printed + 1) << "printed " << printed << ", kept " << counter;
    for (int32_t i = 1; i <= printed; ++i)
      if (s.GetInt("k" + std::to_string(i)) != i) {
        ADD_FAILURE() << "round " << round << ": k" << i << " lost (printed up to " << printed << ")";
        break;
      }
    last = counter;
  }
  EXPECT_GT(last, kRounds) << "every round wrote";
}

TEST(Store, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
  TempDir dir;
  std::string garbage(8192, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) & 0xff);
  std::ofstream(dir.File("prefs.db"), std::ios::binary) << garbage;
  Reports r;
  {
    eng::SqlitePrefs s(dir.path(), r.fn());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].find('\n'), std::string::npos) << "one line";
    EXPECT_NE(r.lines[0].find("not a valid preference store"), std::string::npos) << r.lines[0];
    EXPECT_NE(r.lines[0].find("prefs.db.broken-1"), std::string::npos) << r.lines[0];
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.GetInt("Cash"), 0);
    s.SetInt("Cash", 77);
  }
  std::ifstream aside(dir.File("prefs.db.broken-1"), std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, garbage) << "the broken file is kept as it was";
  eng::SqlitePrefs again(dir.path(), r.fn());
  EXPECT_EQ(again.GetInt("Cash"), 77);
  EXPECT_EQ(r.lines.size(), 1u) << "the fresh store opens without a word";
}

TEST(Store, WrongShapedDatabasesAreNotStores) {
  TempDir dir;
  // A real SQLite database whose table holds a text where a number belongs.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("prefs.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Cash', 'lots')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Reports r;
  {
    eng::SqlitePrefs s(dir.path(), r.fn());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("prefs.db.broken-1"), std::string::npos) << r.lines[0];
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.GetInt("Cash"), 0);
  }
  // A file with SQLite's header and nothing sound after it; the earlier file
  // set aside is not overwritten.
  std::ofstream(dir.File("prefs.db"), std::ios::binary | std::ios::trunc)
      << "SQLite format 3" << std::string(1, '\0') << std::string(4000, 'x');
  eng::SqlitePrefs s(dir.path(), r.fn());
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_NE(r.lines[1].find("prefs.db.broken-2"), std::string::npos) << r.lines[1];
  EXPECT_TRUE(fs::exists(dir.File("prefs.db.broken-1")));
  EXPECT_TRUE(s.persistent());
  s.SetInt("Cash", 5);
  EXPECT_EQ(s.GetInt("Cash"), 5);
}

TEST(Store, UnwritableFolderIsReportedAndPlayGoesOnInMemory) {
  TempDir dir;
  std::ofstream(dir.File("file")) << "a regular file";
  // Tests run as root, so a read-only folder would still be writable: a folder
  // under a regular file can never be made.
  std::string where = dir.File("file") + "/parking";
  Reports r;
  eng::SqlitePrefs s(where, r.fn());
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].find('\n'), std::string::npos);
  EXPECT_NE(r.lines[0].find(where), std::string::npos) << r.lines[0];
  EXPECT_NE(r.lines[0].find("kept in memory only"), std::string::npos) << r.lines[0];
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(s.GetInt("Cash"), 0);
  s.SetInt("Cash", 10);
  EXPECT_EQ(s.GetInt("Cash"), 10);
}

TEST(Store, WriteAheadLogIsFoldedBackAndCutAfterEachBurst) {
  // A session writes in bursts (a level's end, the first-run defaults). After
  // each one the background thread checkpoints, starts the log over and cuts
  // the file back, so the log does not grow with the length of play.
  TempDir dir;
  eng::SqlitePrefs s(dir.path(), nullptr);
  std::error_code ec;
  uintmax_t largest = 0;
  for (int burst = 0; burst < 8; ++burst) {
    for (int i = 0; i < 1000; ++i) s.SetInt("k" + std::to_string(i % 300), burst * 1000 + i);
    largest = std::max(largest, fs::file_size(s.path() + "-wal", ec));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // The last burst's checkpoint comes a quiet spell after it; give it time on a busy machine.
  auto wal = fs::file_size(s.path() + "-wal", ec);
  for (int i = 0; i < 40 && wal > (1u << 20) + 65536; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wal = fs::file_size(s.path() + "-wal", ec);
  }
  EXPECT_FALSE(ec);
  EXPECT_LE(wal, (1u << 20) + 65536) << "the log is " << wal << " bytes after the bursts (largest " << largest << ")";
  EXPECT_LT(largest, 16u << 20) << "one burst's log: " << largest << " bytes";
  eng::SqlitePrefs check(dir.path(), nullptr);  // a second connection reads what the log held
  EXPECT_EQ(check.GetInt("k299"), 7899);
}

TEST(Store, DefaultFolderFollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string keepXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  std::string keepHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(eng::DefaultDataDir(), "/x/data/parking");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(eng::DefaultDataDir(), "/home/p/.local/share/parking");
  if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  else unsetenv("HOME");
}
