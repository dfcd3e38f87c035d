// Damage to the save file, kills while it is set aside, and the empty file a
// killed first start leaves. A damaged file keeps at least every row SQLite
// itself still reads (the `sqlite3` client's .dump, and the library read row
// by row); a kill at any step of setting it aside loses no value; an empty
// file is a fresh store without a word to the player; the save folder's log
// keeps what a full disk refused, and starts each run with a header.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

using Rows = std::map<std::string, int32_t>;

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// 519 values, as a long-played save holds; three keys long enough to spill
// onto overflow pages.
Rows Played() {
  Rows r;
  for (int i = 0; i < 516; ++i) r["Level" + std::to_string(i) + "_best"] = i * 37 - 5000;
  for (int i = 0; i < 3; ++i) r["Long" + std::to_string(i) + std::string(1500, 'k')] = i + 1;
  return r;
}

void Exec(sqlite3* db, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// The store's file holding `rows`; with `inLog`, the last of them only in its
// write-ahead log, as a kill leaves it.
void MakeStore(const std::string& dir, const Rows& rows, bool inLog) {
  fs::create_directories(dir);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/prefs.db").c_str(), &db), SQLITE_OK);
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA wal_autocheckpoint=0");
  Exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
  size_t i = 0, split = inLog ? rows.size() - 60 : rows.size();
  Exec(db, "BEGIN");
  for (auto& [k, v] : rows) {
    if (i++ == split) {
      Exec(db, "COMMIT");
      Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
      Exec(db, "BEGIN");
    }
    Exec(db, "INSERT INTO prefs VALUES('" + k + "', " + std::to_string(v) + ")");
  }
  Exec(db, "COMMIT");
  if (inLog) {
    // Copies taken with the connection open keep the log, as a kill does.
    fs::copy_file(dir + "/prefs.db", dir + "/keep.db");
    fs::copy_file(dir + "/prefs.db-wal", dir + "/keep.db-wal");
  }
  sqlite3_close(db);
  if (inLog) {
    fs::rename(dir + "/keep.db", dir + "/prefs.db");
    fs::rename(dir + "/keep.db-wal", dir + "/prefs.db-wal");
    fs::remove(dir + "/prefs.db-shm");
  }
}

// Keys as far as their first NUL: SQLite reads an overflow page the file was
// cut before as zeros, and the client prints such a key only up to them.
Rows UpToNul(const Rows& rows) {
  Rows out;
  for (auto& [k, v] : rows) out[k.substr(0, k.find('\0'))] = v;
  return out;
}

// What the library reads of the file, row by row, until it stops.
Rows LibraryReads(const std::string& path) {
  Rows r;
  sqlite3* db = nullptr;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &q, nullptr) == SQLITE_OK)
    while (sqlite3_step(q) == SQLITE_ROW)
      if (sqlite3_column_type(q, 1) == SQLITE_INTEGER)
        r[std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(q, 0)))] = static_cast<int32_t>(sqlite3_column_int64(q,
                                                                                                                    1));
  sqlite3_finalize(q);
  sqlite3_close(db);
  return r;
}

bool HaveClient() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// The rows `sqlite3 FILE .dump` prints.
Rows ClientDumps(const std::string& path) {
  Rows r;
  std::string cmd = "sqlite3 '" + path + "' .dump 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  std::array<char, 65536> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  const std::string head = "INSERT INTO prefs VALUES('";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    size_t k = at + head.size(), q = out.find("',", k), e = out.find(");", q);
    if (q == std::string::npos || e == std::string::npos) break;
    try {
      long long v = std::stoll(out.substr(q + 2, e - q - 2));
      if (v >= INT32_MIN && v <= INT32_MAX) r[out.substr(k, q - k)] = static_cast<int32_t>(v);
    } catch (const std::exception&) {}
  }
  return r;
}

struct Reports {
  std::vector<std::string> lines;
  eng::SqlitePrefs::Report fn() {
    return [this](const std::string& m) { lines.push_back(m); };
  }
};

void Flip(const std::string& path, size_t at, unsigned char mask = 0xff) {
  std::string b = Slurp(path);
  ASSERT_LT(at, b.size());
  b[at] = static_cast<char>(b[at] ^ mask);
  Spit(path, b);
}

}  // namespace

TEST(HardeningSaves, DamagedFilesKeepEveryRowSqliteStillReads) {
  const Rows played = Played();
  TempDir top;
  const std::string clean = top.File("clean"), logged = top.File("logged");
  MakeStore(clean, played, false);
  MakeStore(logged, played, true);
  const size_t size = fs::file_size(clean + "/prefs.db"), pages = size / 4096;
  ASSERT_GT(pages, 6u);
  struct Case {
    std::string what;
    const std::string* from;
    std::function<void(const std::string&)> damage;
  };
  std::vector<Case> cases = {
      {"the header's page size", &clean, [](const std::string& d) { Flip(d + "/prefs.db", 16, 0x70); }},
      {"the header's payload fraction", &clean, [](const std::string& d) { Flip(d + "/prefs.db", 21, 0x01); }},
      {"page 1's kind", &clean, [](const std::string& d) { Flip(d + "/prefs.db", 100, 0x08); }},
      {"page 1's schema text", &clean, [](const std::string& d) { Flip(d + "/prefs.db", 4040, 0x20); }},
      {"the table's root page", &clean, [](const std::string& d) { Flip(d + "/prefs.db", 4096, 0x01); }},
      {"a later page's kind", &clean, [&](const std::string& d) { Flip(d + "/prefs.db", 4096 * (pages - 2)); }},
      {"a later page's cell count", &clean,
       [&](const std::string& d) { Flip(d + "/prefs.db", 4096 * (pages / 2) + 3); }},
      {"a later page's cells", &clean, [&](const std::string& d) { Flip(d + "/prefs.db", 4096 * (pages / 2) + 3000); }},
      {"a truncation mid-page", &clean,
       [&](const std::string& d) { fs::resize_file(d + "/prefs.db", size * 6 / 10 + 123); }},
      {"a truncation to two pages", &clean, [](const std::string& d) { fs::resize_file(d + "/prefs.db", 8192); }},
      {"a garbage log", &clean,
       [](const std::string& d) {
         std::string junk(16384, '\0');
         std::mt19937 rng(7);
         for (char& c : junk) c = static_cast<char>(rng());
         Spit(d + "/prefs.db-wal", junk);
       }},
      {"a later page, recent rows in the log", &logged,
       [&](const std::string& d) { Flip(d + "/prefs.db", 4096 * (pages / 3) + 2000, 0x5a); }},
      {"the log's last frame", &logged,
       [](const std::string& d) { Flip(d + "/prefs.db-wal", fs::file_size(d + "/prefs.db-wal") - 100); }},
  };
  // Cut short at many lengths, and single flipped bytes across the whole file.
  for (size_t at = 4096; at < size; at += 2731)
    cases.push_back({"a truncation to " + std::to_string(at) + " bytes", &clean,
                     [at](const std::string& d) { fs::resize_file(d + "/prefs.db", at); }});
  for (size_t at = 37; at < size; at += 211)
    cases.push_back(
        {"a flip at byte " + std::to_string(at), &clean, [at](const std::string& d) { Flip(d + "/prefs.db", at); }});

  const bool client = HaveClient();
  if (!client) std::cout << "the sqlite3 client is not installed: comparing with the library read alone\n";
  size_t clientRows = 0, libraryRows = 0, keptRows = 0, moreThanClient = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const char* f : {"/prefs.db", "/prefs.db-wal"})
      if (fs::exists(*c.from + f)) fs::copy_file(*c.from + f, dir.path() + f);
    c.damage(dir.path());
    // What SQLite reads, each from a copy of its own (a read may write its shared memory).
    Rows sqlite;
    for (const char* how : {"client", "library"}) {
      if (std::string(how) == "client" && !client) continue;
      TempDir copy;
      for (const char* f : {"/prefs.db", "/prefs.db-wal"})
        if (fs::exists(dir.path() + f)) fs::copy_file(dir.path() + f, copy.path() + f);
      Rows r = std::string(how) == "client" ? ClientDumps(copy.File("prefs.db")) : LibraryReads(copy.File("prefs.db"));
      (std::string(how) == "client" ? clientRows : libraryRows) += r.size();
      if (std::string(how) == "client" && r.size() < played.size()) ++moreThanClient;
      r = UpToNul(r);
      sqlite.insert(r.begin(), r.end());
    }
    Reports said;
    Rows kept;
    {
      eng::SqlitePrefs s(dir.path(), said.fn(), true);
      ASSERT_TRUE(s.persistent()) << (said.lines.empty() ? "" : said.lines.front());
    }
    // The store the game goes on with (a flipped byte may change a key or a
    // value, the way SQLite reads it too: the check is against what it read).
    const Rows fresh = LibraryReads(dir.File("prefs.db"));
    kept = UpToNul(fresh);
    for (auto& [k, v] : sqlite) EXPECT_EQ(kept.count(k) ? kept[k] : 0, v) << k.substr(0, 20) << " (SQLite reads it)";
    keptRows += kept.size();
    if (sqlite.size() < played.size() || kept.size() < played.size())
      std::cout << c.what << ": SQLite reads " << sqlite.size() << " rows, the game keeps " << kept.size() << "\n";
    // A loss is told, with how many were kept and lost. (A log whose last
    // frames are torn reads, to SQLite too, as a write that never finished.)
    EXPECT_TRUE(!said.lines.empty() || kept.size() == sqlite.size()) << kept.size() << " kept, told nothing";
    if (!said.lines.empty() && kept.size() < played.size()) {
      EXPECT_NE(said.lines[0].find("with the " + std::to_string(kept.size()) + " values"), std::string::npos)
          << said.lines[0];
      EXPECT_NE(said.lines[0].find("could not be"), std::string::npos) << "how many were lost: " << said.lines[0];
    }
    // The next start reads the fresh store without a word, all of it.
    Reports again;
    eng::SqlitePrefs next(dir.path(), again.fn(), true);
    EXPECT_TRUE(again.lines.empty()) << again.lines.front();
    for (auto& [k, v] : fresh) EXPECT_EQ(next.GetInt(k), v) << k.substr(0, 20);
  }
  std::cout << cases.size() << " damaged files of " << played.size() << " rows: the sqlite3 client reads " << clientRows
            << " rows in all, the library " << libraryRows << ", the game keeps " << keptRows << " (" << moreThanClient
            << " files where the client lost rows)\n";
}

namespace {
// A start on a store that must be set aside, stopped at `step` (or killed from outside).
int SetAsideChild(const std::vector<std::string>& args) {
  static std::string stopAt;
  stopAt = args.at(1);
  eng::SqlitePrefs::SetStepHook([](const char* step) {
    if (stopAt == step) _exit(9);
  });
  printf("go\n");
  fflush(stdout);
  eng::SqlitePrefs s(args.at(0), nullptr, true);
  return s.persistent() ? 0 : 3;
}
testing_support::ChildEntry setAsideChild("set-aside", SetAsideChild);

// A store that reads but cannot be written (a write version SQLite does not
// know), holding `rows`: every start sets it aside.
void MakeUnwritable(const std::string& dir, const Rows& rows) {
  MakeStore(dir, rows, false);
  Flip(dir + "/prefs.db", 18, 0x05);
}
}  // namespace

TEST(HardeningSaves, SettingADamagedStoreAsideLosesNothingToAKillAtAnyStep) {
  Rows rows;
  for (int i = 0; i < 200; ++i) rows["k" + std::to_string(i)] = i + 1;
  TempDir top;
  const std::string source = top.File("source");
  MakeUnwritable(source, rows);
  const std::string damaged = Slurp(source + "/prefs.db");
  auto check = [&](const std::string& dir, const std::string& when) {
    Reports said;
    eng::SqlitePrefs s(dir, said.fn(), true);
    ASSERT_TRUE(s.persistent()) << when;
    for (auto& [k, v] : rows)
      if (s.GetInt(k) != v) {
        ADD_FAILURE() << when << ": " << k << " reads " << s.GetInt(k);
        break;
      }
    // The damaged file is kept, as it was.
    bool kept = false;
    for (int n = 1; n <= 3; ++n) kept |= Slurp(dir + "/prefs.db.broken-" + std::to_string(n)) == damaged;
    EXPECT_TRUE(kept) << when << ": the damaged file is kept as broken-N";
    EXPECT_FALSE(fs::exists(dir + "/prefs.db.fresh") || fs::exists(dir + "/prefs.db.part")) << when;
  };
  // Stopped at each step.
  for (const char* step : {"built", "ready", "kept", "kept-log", "log-gone", "swapped"}) {
    TempDir dir;
    fs::copy_file(source + "/prefs.db", dir.File("prefs.db"));
    Child c("set-aside", {dir.path(), step});
    EXPECT_EQ(c.Wait(), 9) << step << ": the step was reached";
    check(dir.path(), std::string("stopped after ") + step);
  }
  // A damaged store that lost values, stopped once its fresh store was ready:
  // the next start finishes the job and tells the player of the loss the
  // stopped start never got to tell.
  {
    TempDir dir;
    MakeStore(dir.path(), Played(), false);
    fs::resize_file(dir.File("prefs.db"), fs::file_size(dir.File("prefs.db")) * 6 / 10 + 123);
    Child c("set-aside", {dir.path(), "ready"});
    EXPECT_EQ(c.Wait(), 9);
    Reports said;
    const uint64_t notices = eng::Notices::Get().posted();
    eng::SqlitePrefs s(dir.path(), said.fn(), true);
    ASSERT_EQ(said.lines.size(), 1u);
    EXPECT_NE(said.lines[0].find("finished setting the damaged store aside as"), std::string::npos) << said.lines[0];
    EXPECT_NE(said.lines[0].find("could not be read"), std::string::npos) << said.lines[0];
    EXPECT_EQ(eng::Notices::Get().posted(), notices + 1);
    EXPECT_EQ(s.GetInt("Level0_best"), -5000);
  }
  // An older game renamed the store to broken-N before the fresh one held
  // anything, and was stopped there: the empty store beside it is finished
  // from broken-N.
  {
    TempDir dir;
    fs::copy_file(source + "/prefs.db", dir.File("prefs.db.broken-1"));
    Spit(dir.File("prefs.db"), "");
    check(dir.path(), "an empty store beside the broken-N just made");
    EXPECT_NE(Slurp(dir.File("parking.log")).find("finished setting the damaged store aside"), std::string::npos);
  }
  // Killed at random moments through it.
  using clock = std::chrono::steady_clock;
  auto whole = clock::duration::zero();
  {
    TempDir dir;
    fs::copy_file(source + "/prefs.db", dir.File("prefs.db"));
    Child c("set-aside", {dir.path(), "none"});
    std::string out;
    while (out.find("go\n") == std::string::npos)
      if (!c.ReadSome(out, 1000)) break;
    auto t0 = clock::now();  // from the store's start to the process's end
    EXPECT_EQ(c.Wait(), 0);
    whole = clock::now() - t0;
  }
  const int us = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
  std::mt19937 rng(99);
  int rounds = 0, beforeTheEnd = 0;
  const auto stop = clock::now() + std::chrono::seconds(60);
  for (; rounds < 500 && clock::now() < stop; ++rounds) {
    TempDir dir;
    fs::copy_file(source + "/prefs.db", dir.File("prefs.db"));
    Child c("set-aside", {dir.path(), "none"});
    std::string out;
    while (out.find("go\n") == std::string::npos)
      if (!c.ReadSome(out, 1000)) break;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, us)(rng)));
    kill(c.pid(), SIGKILL);
    beforeTheEnd += c.Wait() == 128 + SIGKILL;
    check(dir.path(), "kill " + std::to_string(rounds));
    if (HasFailure()) break;
  }
  EXPECT_GT(beforeTheEnd, rounds / 4) << "kills land inside the start";
  std::cout << "set-aside kills survived: " << rounds << " (" << beforeTheEnd
            << " before the start ended; a start takes " << us << " us)\n";
}

TEST(HardeningSaves, AnEmptyStoreIsAFreshStoreWithoutANotice) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"a 0-byte file", [](const std::string& d) { Spit(d + "/prefs.db", ""); }},
      {"a 0-byte file and log",
       [](const std::string& d) {
         Spit(d + "/prefs.db", "");
         Spit(d + "/prefs.db-wal", "");
       }},
      {"a page of zeros (a power cut after the file was made)",
       [](const std::string& d) { Spit(d + "/prefs.db", std::string(4096, '\0')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path());
    Reports said;
    const uint64_t notices = eng::Notices::Get().posted();
    {
      eng::SqlitePrefs s(dir.path(), said.fn(), true);
      EXPECT_TRUE(s.persistent());
      s.SetInt("Cash", 5);
    }
    EXPECT_TRUE(said.lines.empty()) << said.lines.front();
    EXPECT_EQ(eng::Notices::Get().posted(), notices) << "no notice for the player";
    EXPECT_FALSE(fs::exists(dir.File("prefs.db.broken-1"))) << "nothing to keep";
    EXPECT_NE(Slurp(dir.File("parking.log")).find("prefs.db: empty"), std::string::npos) << "a line in the log";
    eng::SqlitePrefs again(dir.path(), nullptr, true);
    EXPECT_EQ(again.GetInt("Cash"), 5);
  }
}

namespace {
int FirstStart(const std::vector<std::string>& args) {
  printf("go\n");
  fflush(stdout);
  eng::SqlitePrefs s(args.at(0), nullptr, true);
  s.SetInt("FirstTime", 1);
  return 0;
}
testing_support::ChildEntry firstStart("first-start", FirstStart);
}  // namespace

TEST(HardeningSaves, AKilledFirstStartNeverReadsAsABrokenSave) {
  std::mt19937 rng(5);
  int rounds = 0;
  for (; rounds < 100; ++rounds) {
    TempDir dir;
    Child c("first-start", {dir.File("save")});
    std::string out;
    while (out.find("go\n") == std::string::npos)
      if (!c.ReadSome(out, 1000)) break;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
    c.Kill();
    Reports said;
    const uint64_t notices = eng::Notices::Get().posted();
    eng::SqlitePrefs s(dir.File("save"), said.fn(), true);
    EXPECT_TRUE(said.lines.empty()) << "round " << rounds << ": " << said.lines.front();
    EXPECT_EQ(eng::Notices::Get().posted(), notices) << "round " << rounds;
    EXPECT_FALSE(fs::exists(dir.File("save/prefs.db.broken-1"))) << "round " << rounds;
    if (HasFailure()) break;
  }
  std::cout << "first-start kills survived: " << rounds << "\n";
}

TEST(HardeningSaves, TheLogKeepsWhatAFullDiskRefusedAndWritesItWhenThereIsRoom) {
  TempDir top;
  Mount disk{top.File("disk")};
  fs::create_directories(disk.where);
  if (mount("tmpfs", disk.where.c_str(), "tmpfs", 0, "size=1m") != 0) {
    const std::string why = std::strerror(errno);
    disk.where.clear();
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << "): needs root";
  }
  const std::string dir = disk.where + "/save";
  Reports said;
  {
    eng::SqlitePrefs s(dir, said.fn(), true, "run: the test's header");
    s.SetInt("Cash", 700);
    // The log ends on a block's end, so that its next line needs a block the full disk has not got.
    const size_t kStamp = std::string("2027-01-02 18:00:00 UTC parking: \n").size();
    size_t room = 4096 - fs::file_size(dir + "/parking.log") % 4096;
    if (room < kStamp + 1) room += 4096;
    eng::AppendSaveLog(dir, std::string(room - kStamp, '-'));
    ASSERT_EQ(fs::file_size(dir + "/parking.log") % 4096, 0u);
    FillDisk(disk.where);
    for (int i = 0; i < 300 && s.waiting() == 0; ++i) s.SetInt("junk" + std::to_string(i) + std::string(200, 'j'), i);
    ASSERT_GT(s.waiting(), 0u) << "the disk is full";
    ASSERT_FALSE(said.lines.empty());
    const std::string refused = said.lines.back();
    EXPECT_EQ(Slurp(dir + "/parking.log").find(refused), std::string::npos) << "the disk took the line after all";
    EXPECT_GT(eng::HeldSaveLogLines(dir), 0u);
    fs::remove(disk.where + "/filler");
    fs::remove(disk.where + "/filler-bytes");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    s.SetInt("Car3", 1);  // saving works again, and says so in the log
    EXPECT_EQ(s.waiting(), 0u);
    EXPECT_EQ(eng::HeldSaveLogLines(dir), 0u);
    const std::string log = Slurp(dir + "/parking.log");
    EXPECT_NE(log.substr(0, log.find('\n')).find("parking: run: the test's header"), std::string::npos)
        << "the header comes first";
    const size_t refusedAt = log.find(refused), again = log.find("saving works again");
    ASSERT_NE(refusedAt, std::string::npos) << "the line the full disk refused is written now:\n" << log;
    ASSERT_NE(again, std::string::npos);
    EXPECT_LT(refusedAt, again) << "in the order they were said";
  }
  // While the disk stays full, what is held stays within its cap: the oldest
  // lines make room, and are counted when the rest is written.
  const size_t before = fs::file_size(dir + "/parking.log");
  FillDisk(disk.where);
  for (int i = 0; i < 2000; ++i) eng::AppendSaveLog(dir, "filler line " + std::to_string(i) + std::string(100, '.'));
  EXPECT_GT(eng::HeldSaveLogLines(dir), 0u);
  fs::remove(disk.where + "/filler");
  fs::remove(disk.where + "/filler-bytes");
  eng::AppendSaveLog(dir, "room again");
  const std::string log = Slurp(dir + "/parking.log");
  EXPECT_NE(log.find(" lines were lost while the disk was full"), std::string::npos);
  EXPECT_NE(log.find("filler line 1999"), std::string::npos) << "the newest held line is kept";
  EXPECT_LT(log.find("filler line 1999"), log.find("room again"));
  EXPECT_LT(log.size() - before, 2 * eng::kSaveLogHeld) << "what was held stays within the cap";
}

TEST(HardeningSaves, EachRunsLogStartsWithAHeader) {
  TempDir save;
  auto r = testing_support::RunScript("step 1\n", save.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = testing_support::RunScript("step 1\n", save.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = Slurp(save.File("parking.log"));
  const std::string first = log.substr(0, log.find('\n'));
  for (const std::string& part :
       {std::string("parking: run: parking ") + PARKING_VERSION + " on ", std::string("Linux"),
        ", save folder " + save.path(), std::string("headless (no GL renderer, quality tier or screen)")})
    EXPECT_NE(first.find(part), std::string::npos) << first << "\nlacks: " << part;
  size_t runs = 0;
  for (size_t at = log.find("parking: run: parking "); at != std::string::npos;
       at = log.find("parking: run: parking ", at + 1))
    ++runs;
  EXPECT_EQ(runs, 2u) << "one header a run:\n" << log;
}

namespace {
// What the power-cut writer shares with the test: the last write that
// returned, and when each returned (steady clock, nanoseconds).
struct Shared {
  std::atomic<int64_t> last{0};
  std::atomic<int64_t> at[1 << 18];
};

Shared* MapShared(const std::string& path, bool create) {
  int fd = open(path.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return nullptr;
  if (create && ftruncate(fd, sizeof(Shared)) != 0) return nullptr;
  void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<Shared*>(p);
}

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// Writes a counter at a steady rate until it is frozen.
int PowerWriter(const std::vector<std::string>& args) {
  Shared* shared = MapShared(args.at(2), false);
  if (!shared) return 4;
  eng::SqlitePrefs s(args.at(0), nullptr, true);
  const auto gap = std::chrono::microseconds(std::stoi(args.at(1)));
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 1; i < (1 << 18); ++i) {
    s.SetInt("counter", static_cast<int32_t>(i));
    shared->at[i] = Now();
    shared->last = i;
    std::this_thread::sleep_until(start + gap * i);
  }
  return 0;
}
testing_support::ChildEntry powerWriter("power-writer", PowerWriter);

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
}  // namespace

TEST(HardeningSaves, APowerCutTakesAtMostTheBoundAtAnyRate) {
  // The game is frozen at a random moment and the disk under it copied, as a
  // power cut would leave it: the copy holds every write older than the bound.
  TempDir top;
  const std::string image = top.File("disk.img"), copy = top.File("copy.img"), disk = top.File("disk"),
                    copyAt = top.File("copy");
  fs::create_directories(disk);
  fs::create_directories(copyAt);
  if (!Shell("truncate -s 64M " + image + " && mkfs.ext4 -q -F " + image) ||
      !Shell("mount -o loop " + image + " " + disk))
    GTEST_SKIP() << "cannot mount an ext4 image on a loop device here (needs root and mkfs.ext4)";
  struct Unmount {
    std::string where;
    ~Unmount() { Shell("umount " + where); }
  } unmount{disk};
  Shared* shared = MapShared(top.File("shared"), true);
  ASSERT_NE(shared, nullptr);
  const double bound = std::chrono::duration<double>(eng::kDurableWithin).count();
  std::mt19937 rng(3);
  for (int gap : {16667, 100}) {
    double worstLost = 0;
    int cuts = 0;
    for (int round = 0; round < 5; ++round, ++cuts) {
      const std::string save = disk + "/save" + std::to_string(gap) + "-" + std::to_string(round);
      shared->last = 0;
      Child c("power-writer", {save, std::to_string(gap), top.File("shared")});
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 1500)(rng)));
      kill(c.pid(), SIGSTOP);
      const int64_t frozen = Now();
      const int64_t returned = shared->last;
      ASSERT_GT(returned, 1) << "the writer wrote";
      ASSERT_TRUE(Shell("cp --sparse=always " + image + " " + copy));
      c.Kill();
      ASSERT_TRUE(Shell("mount -o loop " + copy + " " + copyAt)) << "the copy mounts";
      int32_t kept = 0;
      {
        eng::SqlitePrefs s(copyAt + "/" + fs::path(save).filename().string(), nullptr);
        kept = s.GetInt("counter");
      }
      Shell("umount " + copyAt);
      fs::remove(copy);
      // The oldest write the cut took: the first one the copy lacks.
      if (kept < returned) worstLost = std::max(worstLost, static_cast<double>(frozen - shared->at[kept + 1]) / 1e9);
    }
    EXPECT_LE(worstLost, bound) << (gap == 100 ? "10,000 writes a second" : "a write a frame")
                                << ": the oldest write a cut took, in seconds";
    std::cout << (gap == 100 ? "10,000 writes a second" : "a write a frame") << ": " << cuts
              << " cuts, the oldest write lost " << worstLost * 1000 << " ms old (bound " << bound * 1000 << " ms)\n";
  }
}
