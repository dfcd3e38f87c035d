// The preference store on disk (design.md): absent keys read 0,
// every write is committed before SetInt returns, a kill -9 loses nothing
// committed, a file that is not a store is moved aside, an unwritable folder
// is reported instead of crashing, and faults (a damaged header, a tiny file,
// a second copy, a full disk) lose nothing the next start should read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "platform/engine/notices.h"
#include "platform/store/save_folder.h"
#include "platform/store/sqlite_prefs.h"
#include "support/disk.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::FillDisk;
using testing_support::Mount;
using testing_support::Slurp;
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
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Cash', 'lots')",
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

TEST(Store, AStoreWithSomeoneElsesTriggerIsNotAStore) {
  // The right table, and a trigger that would quietly undo every write.
  TempDir dir;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("prefs.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                           "CREATE TRIGGER undo AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Reports r;
  {
    eng::SqlitePrefs s(dir.path(), r.fn());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("tables or triggers the game does not make"), std::string::npos) << r.lines[0];
    s.SetInt("Cash", 5);
  }
  eng::SqlitePrefs again(dir.path(), r.fn());
  EXPECT_EQ(again.GetInt("Cash"), 5);
  EXPECT_EQ(r.lines.size(), 1u);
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

TEST(Store, EveryWriteIsOnTheDiskWithinTheBoundAtAnyRate) {
  // A write every frame never lets a burst end, and 10,000 a second never
  // leave the log a pause to start over in: the log is synced on its deadline
  // anyway, and kept small enough that a sync fits the bound.
  using clock = std::chrono::steady_clock;
  struct Rate {
    const char* what;
    std::chrono::microseconds gap;
  };
  for (const Rate& rate : {Rate{"a write every frame", std::chrono::microseconds(16667)},
                           Rate{"10,000 writes a second", std::chrono::microseconds(100)}}) {
    SCOPED_TRACE(rate.what);
    // The bound is the disk's as well as the store's: a machine busy with
    // other builds gets three tries.
    double worst = 0, wal = 0;
    size_t writes = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || worst > eng::kDurableWithin.count() / 1000.0); ++attempt) {
      TempDir dir;
      eng::SqlitePrefs s(dir.path(), nullptr);
      std::vector<std::pair<uint64_t, clock::time_point>> made;  // write count, when it returned
      worst = wal = 0;
      size_t checked = 0;
      std::error_code ec;
      const auto start = clock::now();
      for (int i = 0; clock::now() - start < std::chrono::milliseconds(2000); ++i) {
        s.SetInt("k" + std::to_string(i % 300), i);
        made.push_back({s.committedWrites(), clock::now()});
        const uint64_t durable = s.durableWrites();
        for (; checked < made.size() && made[checked].first <= durable; ++checked)
          worst = std::max(worst, std::chrono::duration<double>(clock::now() - made[checked].second).count());
        if (i % 64 == 0) wal = std::max(wal, static_cast<double>(fs::file_size(s.path() + "-wal", ec)));
        std::this_thread::sleep_until(start + rate.gap * (i + 1));
      }
      while (checked < made.size() && clock::now() - made.back().second < std::chrono::seconds(2)) {
        const uint64_t durable = s.durableWrites();
        for (; checked < made.size() && made[checked].first <= durable; ++checked)
          worst = std::max(worst, std::chrono::duration<double>(clock::now() - made[checked].second).count());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      EXPECT_EQ(checked, made.size()) << "every write became durable";
      writes = made.size();
    }
    EXPECT_LE(worst, eng::kDurableWithin.count() / 1000.0) << "the longest a write waited to be durable, in seconds";
    EXPECT_LT(wal, 32.0 * (1 << 20)) << "the log's largest size in bytes";
    std::cout << rate.what << ": " << writes << " writes, the longest wait to be durable " << worst * 1000
              << " ms (bound " << eng::kDurableWithin.count() << " ms), the log at most " << wal / (1 << 20) << " MB\n";
  }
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
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: to be ignored
  EXPECT_EQ(eng::DefaultDataDir(), "/home/p/.local/share/parking");
  unsetenv("XDG_DATA_HOME");
  if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  else unsetenv("HOME");
}

// ---- faults: each ends with one line per fault and a store that the next start reads in full ----

namespace {

std::string JunkKey(int i) { return "junk" + std::to_string(i) + "_" + std::string(200, 'j'); }
}  // namespace

TEST(Store, FaultsLoseNothingAndAreToldOnce) {
  struct Fault {
    const char* what;
    bool smallDisk;                                  // the save folder on a 1 MB tmpfs (needs root)
    std::function<void(const std::string&)> damage;  // done to the saved files before the store opens
    std::function<void(eng::SqlitePrefs&, const std::string&)> play;
    std::vector<std::vector<std::string>> said;  // each line the run reports: texts it holds
    std::map<std::string, int32_t> after;        // what the next start reads
  };
  const std::vector<Fault> faults = {
      {"a damaged header byte: the store reads but never writes",
       false,
       [](const std::string& d) {
         std::fstream f(d + "/prefs.db", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(18);
         f.put('\x07');
       },
       [](eng::SqlitePrefs& s, const std::string&) {
         EXPECT_EQ(s.GetInt("Cash"), 700) << "the values are read";
         s.SetInt("Cash", 900);
       },
       {{"prefs.db: the preference store reads but cannot be written", "moved aside to", "prefs.db.broken-1",
         "with the 2 values it held"}},
       {{"Cash", 900}, {"Car2", 1}}},
      {"damage the rows do not show (a wrong free-page count)",
       false,
       [](const std::string& d) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((d + "/prefs.db").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db,
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                                "INSERT INTO prefs SELECT 'junk' || x || printf('%.100c', 'j'), x FROM c;"
                                "DELETE FROM prefs WHERE key LIKE 'junk%';",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
         std::fstream f(d + "/prefs.db", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(36);
         f.write("\0\0\0\x03", 4);
       },
       [](eng::SqlitePrefs& s, const std::string&) {
         EXPECT_EQ(s.GetInt("Cash"), 700);
         s.SetInt("Cash", 900);
       },
       {{"prefs.db: the preference store is damaged (", "freelist", "moved aside to", "with the 2 values it held"}},
       {{"Cash", 900}, {"Car2", 1}}},
      {"a one-byte file",
       false,
       [](const std::string& d) {
         for (auto* f : {"/prefs.db", "/prefs.db-wal", "/prefs.db-shm"}) fs::remove(d + f);
         std::ofstream(d + "/prefs.db") << 'x';
       },
       [](eng::SqlitePrefs& s, const std::string&) { s.SetInt("Cash", 900); },
       {{"not a valid preference store (a file of 1 byte)", "prefs.db.broken-1"}},
       {{"Cash", 900}, {"Car2", 0}}},
      {"a folder where the store belongs",
       false,
       [](const std::string& d) {
         for (auto* f : {"/prefs.db", "/prefs.db-wal", "/prefs.db-shm"}) fs::remove(d + f);
         fs::create_directories(d + "/prefs.db/inside");
       },
       [](eng::SqlitePrefs& s, const std::string&) { s.SetInt("Cash", 900); },
       {{"not a valid preference store (a folder)", "prefs.db.broken-1"}},
       {{"Cash", 900}, {"Car2", 0}}},
      {"two copies on one save folder",
       false,
       nullptr,
       [](eng::SqlitePrefs& s, const std::string& d) {
         Reports second;
         {
           eng::SqlitePrefs other(d, second.fn(), true);
           EXPECT_EQ(other.heldElsewhere(),
                     "the game is already running with the save folder " + d + "; close it first");
           EXPECT_FALSE(other.persistent());
           other.SetInt("Cash", 5);
         }
         EXPECT_TRUE(second.lines.empty()) << second.lines.front();
         s.SetInt("Cash", 900);
       },
       {},
       {{"Cash", 900}, {"Car2", 1}}},
      {"a disk full from the start, then freed",
       true,
       [](const std::string& d) { FillDisk(d + "/.."); },
       [](eng::SqlitePrefs& s, const std::string& d) {
         EXPECT_EQ(s.GetInt("Cash"), 700) << "what was saved is read";
         s.SetInt("Cash", 900);
         fs::remove(d + "/../filler");
         fs::remove(d + "/../filler-bytes");
         std::this_thread::sleep_for(std::chrono::milliseconds(600));
         s.SetInt("Car3", 1);
         EXPECT_EQ(s.waiting(), 0u);
       },
       {{"saved progress is read, new progress is kept and saved once there is room"}, {"saving works again"}},
       {{"Cash", 900}, {"Car2", 1}, {"Car3", 1}}},
      {"a disk that fills, then frees",
       true,
       nullptr,
       [](eng::SqlitePrefs& s, const std::string& d) {
         FillDisk(d + "/..");
         for (int i = 0; i < 300; ++i) s.SetInt(JunkKey(i), i);
         s.SetInt("Cash", 900);
         EXPECT_GT(s.waiting(), 0u) << "the disk is full";
         EXPECT_EQ(s.GetInt("Cash"), 900);
         fs::remove(d + "/../filler");
         fs::remove(d + "/../filler-bytes");
         // The next write after a short while takes the waiting ones with it.
         std::this_thread::sleep_for(std::chrono::milliseconds(600));
         s.SetInt("Car3", 1);
         EXPECT_EQ(s.waiting(), 0u);
       },
       {{"cannot save progress", "new progress is saved once there is room"},
        {"saving works again; the ", "values played while it failed are saved"}},
       [] {
         std::map<std::string, int32_t> m{{"Cash", 900}, {"Car2", 1}, {"Car3", 1}};
         for (int i = 0; i < 300; ++i) m[JunkKey(i)] = i;
         return m;
       }()},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    TempDir top;
    Mount disk;
    std::string dir = top.File("save");
    if (f.smallDisk) {
      disk.where = top.File("disk");
      fs::create_directories(disk.where);
      if (mount("tmpfs", disk.where.c_str(), "tmpfs", 0, "size=1m") != 0) {
        disk.where.clear();
        std::cout << "skipped: cannot mount a small tmpfs here (needs root)\n";
        continue;
      }
      dir = disk.where + "/save";
    }
    {
      eng::SqlitePrefs first(dir, nullptr, true);
      first.SetInt("Cash", 700);
      first.SetInt("Car2", 1);
    }
    if (f.damage) f.damage(dir);
    Reports r;
    const uint64_t notices = eng::Notices::Get().posted();
    {
      eng::SqlitePrefs s(dir, r.fn(), true);
      EXPECT_EQ(s.heldElsewhere(), "");
      f.play(s, dir);
      EXPECT_TRUE(s.persistent());
    }
    ASSERT_EQ(r.lines.size(), f.said.size()) << (r.lines.empty() ? "" : r.lines.front());
    for (size_t i = 0; i < f.said.size(); ++i) {
      EXPECT_EQ(r.lines[i].find('\n'), std::string::npos);
      for (auto& part : f.said[i])
        EXPECT_NE(r.lines[i].find(part), std::string::npos) << r.lines[i] << "\nlacks: " << part;
    }
    EXPECT_EQ(eng::Notices::Get().posted() - notices, f.said.size()) << "each line is a notice for the player too";
    if (!r.lines.empty()) {
      EXPECT_NE(Slurp(dir + "/parking.log").find(r.lines.back()), std::string::npos) << "and in the save log";
    }
    Reports again;
    eng::SqlitePrefs next(dir, again.fn(), true);
    EXPECT_TRUE(again.lines.empty()) << "the next start opens without a word: " << again.lines.front();
    for (auto& [k, v] : f.after) EXPECT_EQ(next.GetInt(k), v) << k.substr(0, 12);
  }
}

TEST(Store, SaveLogStaysSmall) {
  TempDir dir;
  const std::string line(1000, 'l');
  for (int i = 0; i < 600; ++i) eng::AppendSaveLog(dir.path(), line + std::to_string(i));
  auto size = fs::file_size(dir.File("parking.log"));
  EXPECT_LE(size, static_cast<uintmax_t>(eng::kSaveLogLimit));
  EXPECT_LE(fs::file_size(dir.File("parking.log.1")), static_cast<uintmax_t>(eng::kSaveLogLimit));
  EXPECT_NE(Slurp(dir.File("parking.log")).find(line + "599\n"), std::string::npos) << "the newest line is kept";
}
