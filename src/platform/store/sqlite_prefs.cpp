#include "platform/store/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/engine/notices.h"
#include "platform/engine/platform.h"
#include "platform/store/save_folder.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
constexpr int kCheckpointEvery = 1024;                  // writes between checkpoints during a long burst (a 4 MB log)
constexpr auto kQuiet = std::chrono::milliseconds(50);  // no write for this long ends a burst
constexpr int kRestartAfterFrames = 64;                 // log length worth restarting from its start
constexpr int kLogSizeLimit = 1 << 20;                  // bytes the log is cut back to when restarted
// A sync after this long in a burst, leaving room for the sync itself within kDurableWithin.
constexpr auto kSyncAfter = kDurableWithin / 2;
constexpr auto kRetryEvery = std::chrono::milliseconds(500);  // between tries of writes waiting for room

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

SqlitePrefs::SqlitePrefs(const std::string& dir, Report report, bool holdFolder)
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
         "Progress cannot be saved: the save folder cannot be made.");
    return;
  }
  if (std::string what = NotAStore(path_); !what.empty()) {
    std::string error, aside = MoveAside(error);
    if (aside.empty()) {
      Tell(path_ + ": not a valid preference store (" + what + ") and it cannot be moved aside (" + error +
               "); progress is kept in memory only and lost when the game ends",
           "Progress cannot be saved: the save file is broken.");
      return;
    }
    Tell(path_ + ": not a valid preference store (" + what + "); moved aside to " + aside +
             ", starting with a fresh store",
         "The save file was broken and is set aside; a fresh one starts.");
  }
  std::string why;
  bool invalid = false;
  if (!OpenDb(why, invalid)) {
    if (invalid && fs::exists(path_, ec)) {
      std::string error, aside = MoveAside(error);
      if (aside.empty()) {
        Tell(path_ + ": not a valid preference store (" + why + ") and it cannot be moved aside (" + error +
                 "); progress is kept in memory only and lost when the game ends",
             "Progress cannot be saved: the save file is broken.");
      } else {
        Tell(path_ + ": not a valid preference store (" + why + "); moved aside to " + aside +
                 ", starting with a fresh store",
             "The save file was broken and is set aside; a fresh one starts.");
        if (!OpenDb(why, invalid))
          Tell(path_ + ": cannot open the preference store (" + why +
                   "); progress is kept in memory only and lost when the game ends",
               "Progress cannot be saved.");
      }
    } else {
      // A full disk or a read-only folder: play goes on from what was saved,
      // and, unless the folder is read-only, it is saved once there is room.
      bool read = LoadReadOnly();
      reopenable_ = !ReadOnlyFolder(dir_);
      std::string then = reopenable_ ? "progress is kept and saved once there is room"
                                     : "progress is kept in memory only and lost when the game ends";
      Tell(path_ + ": cannot open the preference store (" + why + "); " + (read ? "saved progress is read, new " : "") +
               then,
           reopenable_ ? "Saving has stopped (is the disk full?); progress is kept and saved when there is room."
                       : "Progress cannot be saved: the save folder is read-only.");
    }
  } else if (std::string damage = Damage(); !damage.empty()) {
    // Damage the rows did not show would lose them all at the next start,
    // after this run had saved into it: carry them to a fresh store now.
    Replace(damage, "is damaged");
  } else if (int rc = Probe(); rc != SQLITE_OK) {
    std::string what = sqlite3_errmsg(db_);
    if (FailsOnTheFile(rc) && FolderTakesWrites()) {
      Replace(what);
    } else if (ReadOnlyFolder(dir_)) {
      Close();
      Tell(path_ + ": cannot save progress (" + what +
               "); saved progress is read, new progress is kept in memory only and lost when the game ends",
           "Progress cannot be saved: the save folder is read-only.");
    } else {
      failedWrite_ = true;
      Tell(path_ + ": cannot save progress (" + what +
               "); saved progress is read, new progress is kept and saved once there is room",
           "Saving has stopped (is the disk full?); progress is kept and saved when there is room.");
    }
  }
  if (db_) StartBackground();
}

SqlitePrefs::~SqlitePrefs() {
  // Last chance for what waited for room on the disk.
  if ((!waiting_.empty() || failedWrite_) && !SaveWaiting() && !waiting_.empty())
    Tell(path_ + ": " + std::to_string(waiting_.size()) +
             " values played while saving failed could not be saved and are lost",
         "Some progress could not be saved.");
  StopBackground();
  Close();
}

void SqlitePrefs::StartBackground() {
  if (checkpointer_.joinable()) return;
  stop_ = false;
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

void SqlitePrefs::StopBackground() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  cv_.notify_all();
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

bool SqlitePrefs::FolderTakesWrites() const {
  const std::string probe = dir_ + "/.write-probe-" + std::to_string(getpid());
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool wrote = write(fd, "x", 1) == 1;
  close(fd);
  unlink(probe.c_str());
  return wrote;
}

std::string SqlitePrefs::MoveAside(std::string& error) {
  // Keep the broken file (and its log) for inspection, under a name no later
  // start reuses.
  std::error_code ec;
  std::string aside;
  for (int n = 1;; ++n) {
    aside = path_ + ".broken-" + std::to_string(n);
    if (!fs::exists(aside, ec)) break;
  }
  Close();
  fs::rename(path_, aside, ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  std::error_code ignored;
  if (fs::exists(path_ + "-wal", ignored)) fs::rename(path_ + "-wal", aside + "-wal", ignored);
  fs::remove(path_ + "-shm", ignored);
  return aside;
}

void SqlitePrefs::Replace(const std::string& why, const char* state) {
  StopBackground();
  auto keep = std::move(values_);
  std::string error, aside = MoveAside(error);
  std::string whyOpen;
  bool invalid = false;
  if (aside.empty() || !OpenDb(whyOpen, invalid)) {
    Close();
    values_ = std::move(keep);
    Tell(path_ + ": the preference store " + state + " (" + why + ") and no fresh one can start (" +
             (aside.empty() ? error : whyOpen) + "); progress is kept in memory only and lost when the game ends",
         "Progress cannot be saved: the save file is broken.");
    return;
  }
  values_ = std::move(keep);
  std::map<std::string, int32_t> all(values_.begin(), values_.end());
  for (auto& [k, v] : waiting_) all[k] = v;
  int rc = WriteAll(all);
  if (rc == SQLITE_OK) {
    waiting_.clear();
    failedWrite_ = false;
  } else {
    waiting_ = std::move(all);
    failedWrite_ = true;
  }
  Tell(path_ + ": the preference store " + state + " (" + why + "); moved aside to " + aside +
           ", starting a fresh store with the " + std::to_string(values_.size()) + " values it held",
       "The save file could not be written and is set aside; progress is kept in a fresh one.");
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
  bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            ReadRows(db, read) == SQLITE_DONE;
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
      Replace(what);
      return;
    }
    // Full disk or a folder turned read-only: the game goes on with the value
    // in memory, and it is written as soon as writing works again.
    waiting_[std::string(key)] = value;
    lastTry_ = std::chrono::steady_clock::now();
    failedWrite_ = true;
    Tell(path_ + ": cannot save progress (" + what +
             "); earlier progress is kept, new progress is saved once there is room",
         "Saving has stopped (is the disk full?); progress is kept and saved when there is room.");
    return;
  }
  Wrote(1);
}

namespace {
std::atomic<StoreCommitHook> gCommitHook{nullptr};
}

void SetStoreCommitHook(StoreCommitHook hook) { gCommitHook = hook; }

void SqlitePrefs::Wrote(int n) {
  if (StoreCommitHook hook = gCommitHook.load()) hook();
  writes_.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
  int since = writesSinceCheckpoint_.fetch_add(n) + n;
  bool wasSynced = !unsynced_.exchange(true);
  if (wasSynced || since == n || (since >= kCheckpointEvery && since - n < kCheckpointEvery)) {
    // Through the mutex, so the wake-up cannot fall between the background
    // thread's look at the flags and its wait.
    { std::lock_guard<std::mutex> l(m_); }
    cv_.notify_one();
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
    if (FailsOnTheFile(rc) && FolderTakesWrites()) Replace(sqlite3_errmsg(db_));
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

namespace {
// Makes what the log holds durable. Any descriptor of the file will do: the
// sync is of the file, whichever connection wrote to it.
bool SyncFile(const std::string& path, bool folder) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  bool ok = (folder ? fsync(fd) : fdatasync(fd)) == 0;
  close(fd);
  return ok;
}
}  // namespace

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
      cv_.wait_for(l, std::chrono::seconds(1), [&] { return stop_ || unsynced_ || writesSinceCheckpoint_ > 0; });
      if (stop_) break;
      if (!owed && !unsynced_ && writesSinceCheckpoint_ == 0) continue;
    }
    // Let the burst end, unless it is a long one; either way the log is made
    // durable within kDurableWithin of the write that woke us.
    const auto due = std::chrono::steady_clock::now() + kSyncAfter;
    bool quiet = false;
    while (!stop_) {
      uint64_t seen = writes_.load(std::memory_order_relaxed);
      if (cv_.wait_for(l, kQuiet, [&] { return stop_ || writesSinceCheckpoint_ >= kCheckpointEvery; })) break;
      if (writes_.load(std::memory_order_relaxed) == seen) {
        quiet = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= due) break;
    }
    if (stop_) break;
    const bool fold = quiet || writesSinceCheckpoint_ >= kCheckpointEvery;
    // Every write counted so far is in the log the sync and checkpoint start from.
    if (fold) writesSinceCheckpoint_ = 0;
    const bool sync = unsynced_.exchange(false);
    const uint64_t upTo = writes_.load();
    l.unlock();
    if (sync && SyncFile(path_ + "-wal", false)) durable_ = upTo;
    if (fold) {
      int logFrames = 0, done = 0;
      int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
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
