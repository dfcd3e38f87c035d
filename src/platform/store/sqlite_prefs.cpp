#include "platform/store/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/engine/catalogue.h"
#include "platform/engine/notices.h"
#include "platform/engine/platform.h"
#include "platform/store/salvage.h"
#include "platform/store/save_folder.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
constexpr int kCheckpointEvery = 1024;                  // writes between checkpoints during a long burst (a 4 MB log)
constexpr auto kQuiet = std::chrono::milliseconds(50);  // no write for this long ends a burst
constexpr int kRestartAfterFrames = 64;                 // log length worth restarting from its start
constexpr int kLogFramesCap = 2048;                     // log length (8 MB) past which writes wait for it to start over
constexpr int kLogSizeLimit = 1 << 20;                  // bytes the log is cut back to when restarted
// A sync after this long in a burst, leaving room for the sync itself within kDurableWithin.
constexpr auto kSyncAfter = kDurableWithin / 2;
constexpr auto kRetryEvery = std::chrono::milliseconds(500);  // between tries of writes waiting for room
constexpr const char* kCannotWrite = "the preference store reads but cannot be written";

// Waits for a lock the background connection holds (at most one short write)
// in steps of tens of microseconds, up to two seconds.
int ShortBusy(void*, int tries) {
  if (tries >= 100000) return 0;
  if (tries < 50) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::microseconds(20));
  return 1;
}

}  // namespace

std::string DefaultDataDir() { return SaveFolder(); }

namespace {
// What is at the store's path when it cannot be a store, and SQLite would not
// say so: a folder, or a file too small to hold a store's first page with no
// log beside it to hold one (SQLite takes that for an empty store and starts
// over silently). Empty when it may be a store.
std::string NotAStore(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "a folder";
  if (!fs::is_regular_file(path, ec)) return "";
  uintmax_t size = fs::file_size(path, ec);
  if (ec || size >= 512) return "";
  uintmax_t log = fs::file_size(path + "-wal", ec);
  if (!ec && log > 0) return "";
  return "a file of " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file that holds nothing: absent, empty, or only zeros (what a power cut
// can leave of a file just made).
bool HoldsNothing(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  if (!fs::is_regular_file(path, ec)) return false;
  std::string bytes = ReadAll(path);
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// The store at `path` with its log, shared memory and journal.
void RemoveStoreFiles(const std::string& path) {
  std::error_code ec;
  for (const char* end : {"", "-wal", "-shm", "-journal"}) fs::remove(path + end, ec);
}

// Makes what a file (or a folder's names) holds durable.
bool SyncFile(const std::string& path, bool folder) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  bool ok = (folder ? fsync(fd) : fdatasync(fd)) == 0;
  close(fd);
  return ok;
}

// True when `a` and `b` are one file, or hold the same bytes.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  return ReadAll(a) == ReadAll(b);
}

// Gives `from` the second name `to`: a link to the same file where the file
// system has them, else a synced copy; a folder is renamed.
bool KeepAs(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::rename(from, to, ec);
    if (ec) error = ec.message();
    return !ec;
  }
  if (link(from.c_str(), to.c_str()) == 0) return true;
  const std::string part = to + ".part";
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec && !SyncFile(part, false)) ec = std::error_code(errno, std::generic_category());
  if (!ec) fs::rename(part, to, ec);
  if (ec) {
    error = ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

// The highest N of `path`.broken-N in its folder, 0 when there is none.
int NewestBroken(const std::string& path) {
  const fs::path p(path);
  const std::string prefix = p.filename().string() + ".broken-";
  int newest = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(p.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string n = name.substr(prefix.size());
    if (n.empty() || n.size() > 9 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    newest = std::max(newest, std::stoi(n));
  }
  return newest;
}

std::atomic<SqlitePrefs::StepHook> gStepHook{nullptr};
void Step(const char* name) {
  if (SqlitePrefs::StepHook h = gStepHook.load()) h(name);
}

// A store holding `values`, made whole at `path` before this returns: one
// transaction in a rollback journal, synced.
bool BuildStore(const std::string& path, const std::map<std::string, int32_t>& values, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_stmt* put = nullptr;
  auto exec = [&](const char* sql) {
    return rc == SQLITE_OK ? (rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) : rc;
  };
  exec("PRAGMA synchronous=FULL");
  exec("BEGIN IMMEDIATE");
  exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &put, nullptr);
  for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
    sqlite3_bind_text(put, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(put, 2, it->second);
    rc = sqlite3_step(put) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  exec("COMMIT");
  if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close(db);
  if (rc == SQLITE_OK && !SyncFile(path, false)) {
    error = std::strerror(errno);
    return false;
  }
  return rc == SQLITE_OK;
}

// Statements that can only fail when the file or the disk refuses the write.
bool FailsOnTheFile(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool ReadOnlyFolder(const std::string& dir) {
  struct statvfs st {};
  return statvfs(dir.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY);
}
}  // namespace

SqlitePrefs::SqlitePrefs(const std::string& dir, Report report, bool holdFolder, const std::string& header)
    : dir_(dir), report_(std::move(report)) {
  path_ = dir_ + "/prefs.db";
  if (holdFolder && !lock_.Acquire(dir_, heldElsewhere_)) {
    AppendSaveLog(dir_, heldElsewhere_);  // the caller prints it and stops
    return;
  }
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec || !fs::is_directory(dir_, ec)) {
    Tell("cannot make the save-data folder " + dir_ + " (" + (ec ? ec.message() : "not a folder") +
             "); progress is kept in memory only and lost when the game ends",
         N_("Progress cannot be saved: the save folder cannot be made."));
    return;
  }
  if (!header.empty()) AppendSaveLog(dir_, header);
  FinishSetAside();
  if (fs::is_regular_file(path_, ec) && HoldsNothing(path_) && HoldsNothing(path_ + "-wal")) {
    // A first start killed before its first write: nothing was ever saved.
    RemoveStoreFiles(path_);
    Note(path_ + ": empty (a start stopped before its first save); starting a fresh store");
  }
  if (std::string what = NotAStore(path_); !what.empty()) {
    Replace(what, "not a valid preference store");
    if (db_) StartBackground();
    return;
  }
  std::string why;
  bool invalid = false;
  if (!OpenDb(why, invalid)) {
    if (invalid && fs::exists(path_, ec)) {
      // Every row that can still be read goes into the fresh store.
      Salvaged s = SalvageStore(path_);
      values_.clear();
      values_.insert(s.values.begin(), s.values.end());
      Replace(why, "not a valid preference store", s.lost, s.estimated, s.unknown);
    } else {
      // A full disk or a read-only folder: play goes on from what was saved,
      // and, unless the folder is read-only, it is saved once there is room.
      bool read = LoadReadOnly();
      reopenable_ = !ReadOnlyFolder(dir_);
      std::string then = reopenable_ ? "progress is kept and saved once there is room"
                                     : "progress is kept in memory only and lost when the game ends";
      Tell(path_ + ": cannot open the preference store (" + why + "); " + (read ? "saved progress is read, new " : "") +
               then,
           reopenable_ ? N_("Saving has stopped (is the disk full?); progress is kept and saved when there is room.")
                       : N_("Progress cannot be saved: the save folder is read-only."));
    }
  } else if (std::string damage = Damage(); !damage.empty()) {
    // Damage the rows did not show would lose them all at the next start,
    // after this run had saved into it: carry them to a fresh store now.
    // Every row of the table was read; other pages hold only what was deleted.
    Replace(damage, "the preference store is damaged");
  } else if (int rc = Probe(); rc != SQLITE_OK) {
    std::string what = sqlite3_errmsg(db_);
    if (FailsOnTheFile(rc) && FolderTakesWrites()) {
      Replace(what, kCannotWrite);
    } else if (ReadOnlyFolder(dir_)) {
      Close();
      Tell(path_ + ": cannot save progress (" + what +
               "); saved progress is read, new progress is kept in memory only and lost when the game ends",
           N_("Progress cannot be saved: the save folder is read-only."));
    } else {
      failedWrite_ = true;
      Tell(path_ + ": cannot save progress (" + what +
               "); saved progress is read, new progress is kept and saved once there is room",
           N_("Saving has stopped (is the disk full?); progress is kept and saved when there is room."));
    }
  }
  if (db_) StartBackground();
}

SqlitePrefs::~SqlitePrefs() {
  // Last chance for what waited for room on the disk.
  if ((!waiting_.empty() || failedWrite_) && !SaveWaiting() && !waiting_.empty())
    Tell(path_ + ": " + std::to_string(waiting_.size()) +
             " values played while saving failed could not be saved and are lost",
         N_("Some progress could not be saved."));
  StopBackground();
  Close();
  AppendSaveLog(dir_, "");  // the log's lines a full disk held, if there is room now
}

void SqlitePrefs::StartBackground() {
  if (checkpointer_.joinable()) return;
  stop_ = false;
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
  syncer_ = std::thread([this] { SyncLoop(); });
}

void SqlitePrefs::StopBackground() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  cv_.notify_all();
  syncCv_.notify_all();
  if (syncer_.joinable()) syncer_.join();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqlitePrefs::Tell(const std::string& said, const std::string& notice) {
  // SQLite's messages can quote a damaged file's text, line breaks and all.
  std::string line = said;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (report_) report_(line);
  std::error_code ec;
  if (fs::is_directory(dir_, ec)) AppendSaveLog(dir_, line);
  Notices::Get().Post(notice);
}

void SqlitePrefs::Note(const std::string& line) {
  std::error_code ec;
  if (fs::is_directory(dir_, ec)) AppendSaveLog(dir_, line);
}

void SqlitePrefs::SetStepHook(StepHook hook) { gStepHook = hook; }

bool SqlitePrefs::FolderTakesWrites() const {
  const std::string probe = dir_ + "/.write-probe-" + std::to_string(getpid());
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool wrote = write(fd, "x", 1) == 1;
  close(fd);
  unlink(probe.c_str());
  return wrote;
}

bool SqlitePrefs::SetAside(const std::map<std::string, int32_t>& values, std::string& aside, std::string& error) {
  // The fresh store is whole and synced under a name of its own before the
  // damaged one moves: a kill at any step leaves either the damaged store
  // with its log, or the fresh one ready, and FinishSetAside goes on from there.
  StopBackground();
  Close();
  const std::string part = path_ + ".part", fresh = path_ + ".fresh";
  RemoveStoreFiles(part);
  RemoveStoreFiles(fresh);
  if (!BuildStore(part, values, error)) {
    RemoveStoreFiles(part);
    return false;
  }
  Step("built");
  std::error_code ec;
  fs::rename(part, fresh, ec);
  if (ec) {
    error = ec.message();
    RemoveStoreFiles(part);
    return false;
  }
  SyncFile(dir_, true);
  Step("ready");
  return SwapInFresh(aside, error);
}

bool SqlitePrefs::SwapInFresh(std::string& aside, std::string& error) {
  const std::string fresh = path_ + ".fresh";
  std::error_code ec;
  if (HoldsNothing(path_) && HoldsNothing(path_ + "-wal")) {
    RemoveStoreFiles(path_);  // nothing there worth keeping
  } else {
    // Keep the damaged file and its log under broken-N, unless that was done
    // before a kill.
    const int newest = NewestBroken(path_);
    const std::string last = path_ + ".broken-" + std::to_string(newest);
    if (newest > 0 && (fs::exists(path_, ec) ? SameFile(path_, last) : true)) {
      aside = last;
    } else {
      aside = path_ + ".broken-" + std::to_string(newest + 1);
      if (!KeepAs(path_, aside, error)) return false;
    }
    Step("kept");
    if (fs::exists(path_ + "-wal", ec) && !SameFile(path_ + "-wal", aside + "-wal")) {
      fs::remove(aside + "-wal", ec);
      if (!KeepAs(path_ + "-wal", aside + "-wal", error)) return false;
    }
    SyncFile(dir_, true);
    Step("kept-log");
    // The old log must go before the fresh store takes the name: SQLite would
    // replay it into the fresh file.
    fs::remove(path_ + "-wal", ec);
    fs::remove(path_ + "-shm", ec);
    fs::remove(path_ + "-journal", ec);
    Step("log-gone");
  }
  fs::rename(fresh, path_, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  SyncFile(dir_, true);
  Step("swapped");
  return true;
}

void SqlitePrefs::FinishSetAside() {
  std::error_code ec;
  RemoveStoreFiles(path_ + ".part");  // a fresh store not yet whole: the damaged one is still in place
  std::string aside, error;
  if (fs::exists(path_ + ".fresh", ec)) {
    if (SwapInFresh(aside, error)) {
      // The start that was stopped had not told the player yet: a loss still is.
      const Salvaged s = aside.empty() ? Salvaged{} : ScanStorePages(aside);
      const std::string line = path_ + ": finished setting the damaged store aside" +
                               (aside.empty() ? "" : " as " + aside) + " (a start was stopped while doing it)";
      if (s.lost == 0 && !s.unknown) {
        Note(line);
      } else {
        const std::string lost = s.unknown ? std::string("an unknown number of") : "about " + std::to_string(s.lost);
        Tell(line + "; " + lost + " values in it could not be read",
             "The save file was damaged: " + lost + " values are lost, the rest are kept in a fresh one.");
      }
    } else {
      Tell(path_ + ": cannot finish setting the damaged store aside (" + error + ")",
           "Progress cannot be saved: the save file is broken.");
    }
    return;
  }
  // An empty store beside a broken one set aside moments before it was made:
  // an older game was stopped between the two, and the values are in broken-N.
  const int newest = NewestBroken(path_);
  if (newest == 0 || !fs::is_regular_file(path_, ec) || !HoldsNothing(path_) || !HoldsNothing(path_ + "-wal")) return;
  const std::string last = path_ + ".broken-" + std::to_string(newest);
  struct stat made {
  }, moved{};
  if (stat(path_.c_str(), &made) != 0 || stat(last.c_str(), &moved) != 0 ||
      std::llabs(static_cast<long long>(made.st_mtime) - static_cast<long long>(moved.st_ctime)) > 60)
    return;
  Salvaged s = SalvageStore(last);
  if (s.values.empty()) return;
  if (SetAside(s.values, aside, error))
    Note(path_ + ": finished setting the damaged store aside as " + last + "; its " + std::to_string(s.values.size()) +
         " values are in the fresh store (a start was stopped while doing it)");
}

void SqlitePrefs::Replace(const std::string& why, const char* state, size_t lost, bool estimated, bool unknown) {
  std::map<std::string, int32_t> all(values_.begin(), values_.end());
  for (auto& [k, v] : waiting_) all[k] = v;
  std::string aside, error, whyOpen;
  bool invalid = false;
  const bool swapped = SetAside(all, aside, error);
  if (!swapped || !OpenDb(whyOpen, invalid)) {
    Close();
    values_.clear();
    values_.insert(all.begin(), all.end());
    Tell(path_ + ": " + state + " (" + why + ") and no fresh one can start (" + (swapped ? whyOpen : error) +
             "); progress is kept in memory only and lost when the game ends",
         "Progress cannot be saved: the save file is broken.");
    return;
  }
  values_.clear();
  values_.insert(all.begin(), all.end());
  waiting_.clear();
  failedWrite_ = false;
  const std::string kept = std::to_string(all.size());
  const std::string lostCount = unknown ? std::string("an unknown number")
                                        : (estimated ? "about " : "") + std::to_string(lost);
  if (unknown) lost = std::max<size_t>(lost, 1);
  std::string line = path_ + ": " + state + " (" + why + "); moved aside to " + aside;
  std::string notice;
  if (all.empty() && lost == 0) {
    line += ", starting with a fresh store";
    notice = N_("The save file was broken and is set aside; a fresh one starts.");
  } else if (lost == 0) {
    line += ", starting a fresh store with the " + kept + " values it held";
    notice = eng::Fill(N_("The save file could not be used and is set aside; all %d values are kept in a fresh one."),
                       {kept});
  } else {
    line += ", starting a fresh store with the " + kept + " values that could be read; " + lostCount + " could not be";
    notice = eng::Fill(unknown
                           ? N_("The save file was damaged: %d values are kept in a fresh one, an unknown number lost.")
                       : estimated ? N_("The save file was damaged: %d values are kept in a fresh one, about %d lost.")
                                   : N_("The save file was damaged: %d values are kept in a fresh one, %d lost."),
                       {kept, std::to_string(lost)});
  }
  Tell(line, notice);
  StartBackground();
}

std::string SqlitePrefs::Damage() {
  sqlite3_stmt* q = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &q, nullptr) != SQLITE_OK) {
    out = sqlite3_errmsg(db_);
  } else if (int rc = sqlite3_step(q); rc != SQLITE_ROW) {
    out = sqlite3_errmsg(db_);
  } else if (const char* r = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
             !r || std::strcmp(r, "ok") != 0) {
    out = r ? r : "no answer from its check";
    for (char& c : out)
      if (c == '\n' || c == '\r') c = ' ';
  }
  sqlite3_finalize(q);
  return out;
}

int SqlitePrefs::Probe() {
  // A change of the header's spare number: a real write, and it starts the
  // log while the game is still loading, so no later write pays for that.
  sqlite3_stmt* q = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    version = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  const std::string bump = "PRAGMA user_version=" + std::to_string(version % 1000000 + 1);
  return sqlite3_exec(db_, bump.c_str(), nullptr, nullptr, nullptr);
}

int SqlitePrefs::WriteAll(const std::map<std::string, int32_t>& values) {
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  for (auto& [k, v] : values) {
    sqlite3_bind_text(put_, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(put_, 2, v);
    rc = sqlite3_step(put_);
    sqlite3_reset(put_);
    if (rc != SQLITE_DONE) break;
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

void SqlitePrefs::Close() {
  if (put_) sqlite3_finalize(put_);
  put_ = nullptr;
  if (db_) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

namespace {
// Errors that say the file holds something other than a store, as opposed to
// a folder that cannot be written or a file that is in use.
bool MeansInvalid(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
         primary == SQLITE_MISMATCH || primary == SQLITE_FORMAT || primary == SQLITE_SCHEMA;
}
}  // namespace

namespace {
// Reads every row into `out`: SQLITE_DONE when all were read, SQLITE_MISMATCH
// at a value that is not a 32-bit integer, else the error that stopped it.
int ReadRows(sqlite3* db, std::unordered_map<std::string, int32_t>& out) {
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &q, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    int bytes = sqlite3_column_bytes(q, 0);
    sqlite3_int64 v = sqlite3_column_int64(q, 1);
    if (!k || v < INT32_MIN || v > INT32_MAX || sqlite3_column_type(q, 1) != SQLITE_INTEGER) {
      rc = SQLITE_MISMATCH;
      break;
    }
    out[std::string(k, static_cast<size_t>(bytes))] = static_cast<int32_t>(v);
  }
  sqlite3_finalize(q);
  return rc;
}
}  // namespace

bool SqlitePrefs::LoadReadOnly() {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) return false;
  // Immutable: no log, no shared-memory file, nothing written, as the folder allows.
  std::string uri = "file:";
  for (char c : path_) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  std::unordered_map<std::string, int32_t> read;
  // What reads before any damage is kept too.
  bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            (ReadRows(db, read) == SQLITE_DONE || !read.empty());
  if (db) sqlite3_close(db);
  if (ok) values_ = std::move(read);
  return ok;
}

bool SqlitePrefs::OpenDb(std::string& why, bool& invalid) {
  Close();
  values_.clear();
  invalid = false;
  auto fail = [&](int rc) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    invalid = MeansInvalid(rc);
    Close();
    return false;
  };
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_handler(db_, ShortBusy, nullptr);
  const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit);
  const char* setup[] = {
      "PRAGMA journal_mode=WAL",
      // This connection never syncs: its commits need none in WAL mode, and
      // the one it would make (the log's header when a write starts the log
      // over) waited for the disk on the game's thread. The background thread
      // syncs the log within kDurableWithin and runs every checkpoint, and
      // Close() turns syncing back on for the last checkpoint at the end.
      "PRAGMA synchronous=OFF",
      "PRAGMA wal_autocheckpoint=0",
      // Deleted rows leave no copy behind: a damaged file's pages are read
      // straight off the disk, and a stale row must not come back.
      "PRAGMA secure_delete=ON",
      limit.c_str(),
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
  };
  for (const char* sql : setup)
    if ((rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  // Only the table this store makes: a trigger, a view or a check of someone
  // else's could refuse or undo the game's writes behind its back.
  sqlite3_stmt* q = nullptr;
  if ((rc = sqlite3_prepare_v2(
           db_,
           "SELECT count(*) FROM sqlite_master WHERE NOT (type = 'table' AND name = 'prefs' AND sql = "
           "'CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID')",
           -1, &q, nullptr)) != SQLITE_OK)
    return fail(rc);
  rc = sqlite3_step(q);
  const bool foreign = rc == SQLITE_ROW && sqlite3_column_int(q, 0) != 0;
  sqlite3_finalize(q);
  if (rc != SQLITE_ROW) return fail(rc);
  if (foreign) {
    Close();
    why = "it holds tables or triggers the game does not make";
    invalid = true;
    return false;
  }
  rc = ReadRows(db_, values_);
  if (rc == SQLITE_MISMATCH) {
    Close();
    why = "a value that is not a 32-bit integer";
    invalid = true;
    return false;
  }
  if (rc != SQLITE_DONE) return fail(rc);
  if ((rc = sqlite3_prepare_v2(db_,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, &put_, nullptr)) != SQLITE_OK)
    return fail(rc);
  return true;
}

int32_t SqlitePrefs::GetInt(std::string_view key) {
  auto it = values_.find(std::string(key));
  return it == values_.end() ? 0 : it->second;
}

void SqlitePrefs::SetInt(std::string_view key, int32_t value) {
  values_[std::string(key)] = value;
  if (!db_ && !reopenable_) return;
  if (!db_ || failedWrite_ || !waiting_.empty()) {
    // Saving is failing: the value waits with the others, which are tried
    // together now and then rather than on every write.
    waiting_[std::string(key)] = value;
    if (std::chrono::steady_clock::now() - lastTry_ >= kRetryEvery) SaveWaiting();
    return;
  }
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) {
    std::string what = sqlite3_errmsg(db_);
    if (FailsOnTheFile(rc) && FolderTakesWrites()) {
      Replace(what, kCannotWrite);
      return;
    }
    // Full disk or a folder turned read-only: the game goes on with the value
    // in memory, and it is written as soon as writing works again.
    waiting_[std::string(key)] = value;
    lastTry_ = std::chrono::steady_clock::now();
    failedWrite_ = true;
    Tell(path_ + ": cannot save progress (" + what +
             "); earlier progress is kept, new progress is saved once there is room",
         N_("Saving has stopped (is the disk full?); progress is kept and saved when there is room."));
    return;
  }
  Wrote(1);
}

namespace {
std::atomic<StoreCommitHook> gCommitHook{nullptr};
std::atomic<StoreSyncHook> gSyncHook{nullptr};
}  // namespace

void SetStoreCommitHook(StoreCommitHook hook) { gCommitHook = hook; }

void SetStoreSyncHook(StoreSyncHook hook) { gSyncHook = hook; }

void SqlitePrefs::Wrote(int n) {
  if (StoreCommitHook hook = gCommitHook.load()) hook();
  writes_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
  int since = writesSinceCheckpoint_.fetch_add(n) + n;
  const bool wasSynced = !unsynced_.exchange(true);
  // The sync's deadline runs from the first write the disk may not hold yet.
  if (wasSynced) firstUnsynced_ = std::chrono::steady_clock::now().time_since_epoch().count();
  const bool fold = since == n || (since >= kCheckpointEvery && since - n < kCheckpointEvery);
  if (wasSynced || fold) {
    // Through the mutex, so the wake-up cannot fall between a background
    // thread's look at the flags and its wait.
    { std::lock_guard<std::mutex> l(m_); }
    if (wasSynced) syncCv_.notify_one();
    if (fold) cv_.notify_one();
  }
}

void SqlitePrefs::SyncLoop() {
  // Only this thread waits for the log to reach the disk, on a deadline: at
  // any write rate, and however long a checkpoint beside it takes, a write is
  // durable within kSyncAfter plus one sync of what came since the last.
  using clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> l(m_);
  while (!stop_) {
    syncCv_.wait_for(l, std::chrono::seconds(1), [&] { return stop_ || unsynced_; });
    if (stop_) break;
    if (!unsynced_) continue;
    // Syncing at once after every write would sync at frame rate; a burst
    // that goes quiet is synced then, anything else on the deadline.
    const auto due = clock::time_point(clock::duration(firstUnsynced_.load())) + kSyncAfter;
    while (!stop_ && clock::now() < due) {
      const uint64_t seen = writes_.load(std::memory_order_relaxed);
      syncCv_.wait_until(l, std::min(due, clock::now() + kQuiet), [&] { return stop_.load(); });
      if (writes_.load(std::memory_order_relaxed) == seen) break;
    }
    if (stop_) break;
    // Cleared before the count is taken: a write after this re-arms the flag itself.
    unsynced_ = false;
    const uint64_t upTo = writes_.load();
    l.unlock();
    if (SyncFile(path_ + "-wal", false)) {
      durable_ = upTo;
      if (StoreSyncHook hook = gSyncHook.load()) hook();
    }
    l.lock();
  }
}

bool SqlitePrefs::SaveWaiting() {
  if (waiting_.empty() && !failedWrite_) return true;
  lastTry_ = std::chrono::steady_clock::now();
  if (!db_) {
    if (!reopenable_) return false;
    auto keep = std::move(values_);
    std::string why;
    bool invalid = false;
    bool opened = OpenDb(why, invalid);
    values_ = std::move(keep);
    if (!opened) {
      Close();
      return false;
    }
  }
  int rc = waiting_.empty() ? Probe() : WriteAll(waiting_);
  if (rc != SQLITE_OK) {
    failedWrite_ = true;
    if (FailsOnTheFile(rc) && FolderTakesWrites()) Replace(sqlite3_errmsg(db_), kCannotWrite);
    return waiting_.empty() && !failedWrite_;
  }
  size_t n = waiting_.size();
  waiting_.clear();
  failedWrite_ = false;
  reopenable_ = false;
  Tell(path_ + ": saving works again" +
           (n ? "; the " + std::to_string(n) + " values played while it failed are saved" : std::string()),
       "Saving works again; nothing was lost.");
  StartBackground();
  Wrote(static_cast<int>(std::min<size_t>(n, 1u << 20)) + 1);
  return true;
}

void SqlitePrefs::Checkpoint() {
  if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  writesSinceCheckpoint_ = 0;
}

void SqlitePrefs::CheckpointLoop() {
  // Its own connection, so the fsyncs of a checkpoint never hold up a write.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close(db);
    return;
  }
  // Short sleeps here too: a long one would leave the game's next write the
  // window in which it starts the log itself.
  sqlite3_busy_handler(db, ShortBusy, nullptr);
  const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr);
  // The store's own names in the folder (a new store, a new log) are made
  // durable once, so that a power cut cannot forget the files themselves.
  SyncFile(path_ + "-wal", false);
  SyncFile(dir_, true);
  uint64_t restarts = 1;
  bool owed = false;     // the log still wants a complete checkpoint and a restart
  bool backOff = false;  // the last try could not complete: wait longer
  std::unique_lock<std::mutex> l(m_);
  while (!stop_) {
    // Sleep until something was written (the timeout covers a missed wake-up),
    // or, while a restart is owed after a failed try, a while before the next.
    if (!owed || backOff) {
      cv_.wait_for(l, std::chrono::seconds(1), [&] { return stop_ || writesSinceCheckpoint_ > 0; });
      if (stop_) break;
      if (!owed && writesSinceCheckpoint_ == 0) continue;
    }
    // Let the burst end, unless it is a long one.
    bool quiet = false;
    while (!stop_) {
      uint64_t seen = writes_.load(std::memory_order_relaxed);
      if (cv_.wait_for(l, kQuiet, [&] { return stop_ || writesSinceCheckpoint_ >= kCheckpointEvery; })) break;
      if (writes_.load(std::memory_order_relaxed) == seen) {
        quiet = true;
        break;
      }
    }
    if (stop_) break;
    // Every write counted so far is in the log the checkpoint starts from.
    writesSinceCheckpoint_ = 0;
    l.unlock();
    {
      int logFrames = 0, done = 0;
      int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
      if (rc == SQLITE_OK && logFrames > kLogFramesCap) {
        // Writes never paused long enough for the log to start over: hold
        // them for the little the passive pass left (one write waits a few
        // milliseconds), so the next one starts the log from its beginning
        // and a sync never has more than a few megabytes to write.
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, &logFrames, &done);
      }
      owed = true;
      backOff = false;
      if (quiet) {
        if (rc == SQLITE_OK && done == logFrames && logFrames < kRestartAfterFrames) {
          owed = false;
        } else if (rc == SQLITE_OK && done == logFrames) {
          // The whole log is in the database: this write starts it over (and
          // cuts the file back), so the game's next write will not have to.
          std::string bump = "PRAGMA user_version=" + std::to_string(++restarts % 1000000 + 1);
          owed = sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK;
          if (!owed) SyncFile(path_ + "-wal", false);
        }
        backOff = owed;
      }
    }
    l.lock();
  }
  l.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  SyncFile(path_ + "-wal", false);
  sqlite3_close(db);
}

}  // namespace eng
