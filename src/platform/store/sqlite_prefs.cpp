#include "platform/store/sqlite_prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng {

namespace fs = std::filesystem;

namespace {
constexpr int kCheckpointEvery = 256;               // writes between checkpoints during a long burst
constexpr auto kQuiet = std::chrono::milliseconds(50);  // no write for this long ends a burst
constexpr int kRestartAfterFrames = 64;             // log length worth restarting from its start
constexpr int kLogSizeLimit = 1 << 20;              // bytes the log is cut back to when restarted

// Waits for a lock the background connection holds (at most one short write)
// in steps of tens of microseconds, up to two seconds.
int ShortBusy(void*, int tries) {
  if (tries >= 100000) return 0;
  if (tries < 50) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::microseconds(20));
  return 1;
}

}  // namespace

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/parking";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/parking";
  return "./parking-data";
}

SqlitePrefs::SqlitePrefs(const std::string& dir, Report report) : dir_(dir), report_(std::move(report)) {
  path_ = dir_ + "/prefs.db";
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec || !fs::is_directory(dir_, ec)) {
    if (report_)
      report_("cannot make the save-data folder " + dir_ + " (" + (ec ? ec.message() : "not a folder") +
              "); progress is kept in memory only and lost when the game ends");
    return;
  }
  std::string why;
  bool invalid = false;
  if (!OpenDb(why, invalid)) {
    if (invalid && fs::exists(path_, ec)) {
      // Keep the broken file (and its log) for inspection, under a name no
      // later start reuses.
      std::string aside;
      for (int n = 1;; ++n) {
        aside = path_ + ".broken-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
      }
      Close();
      fs::rename(path_, aside, ec);
      std::error_code ignored;
      if (fs::exists(path_ + "-wal", ignored)) fs::rename(path_ + "-wal", aside + "-wal", ignored);
      fs::remove(path_ + "-shm", ignored);
      if (ec) {
        if (report_)
          report_(path_ + ": not a valid preference store (" + why + ") and it cannot be moved aside (" +
                  ec.message() + "); progress is kept in memory only and lost when the game ends");
      } else {
        if (report_)
          report_(path_ + ": not a valid preference store (" + why + "); moved aside to " + aside +
                  ", starting with a fresh store");
        if (!OpenDb(why, invalid) && report_)
          report_(path_ + ": cannot open the preference store (" + why +
                  "); progress is kept in memory only and lost when the game ends");
      }
    } else {
      // A full disk or a read-only folder: play goes on from what was saved.
      bool read = LoadReadOnly();
      if (report_)
        report_(path_ + ": cannot open the preference store (" + why + "); " +
                (read ? "saved progress is read, new progress is kept in memory only and lost when the game ends"
                      : "progress is kept in memory only and lost when the game ends"));
    }
  }
  if (db_) checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

SqlitePrefs::~SqlitePrefs() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  cv_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  Close();
}

void SqlitePrefs::Close() {
  if (put_) sqlite3_finalize(put_);
  put_ = nullptr;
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
      "PRAGMA synchronous=NORMAL",
      "PRAGMA wal_autocheckpoint=0",
      limit.c_str(),
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
  };
  for (const char* sql : setup)
    if ((rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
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
  if (!db_) return;
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) {
    // Full disk or a folder turned read-only: the game goes on with the value
    // in memory, and what was saved before stays as it was.
    if (!failedWrite_ && report_)
      report_(path_ + ": cannot save progress (" + std::string(sqlite3_errmsg(db_)) + "); earlier progress is kept");
    failedWrite_ = true;
    return;
  }
  if (failedWrite_) {
    failedWrite_ = false;
    if (report_) report_(path_ + ": saving works again");
  }
  writes_.fetch_add(1, std::memory_order_relaxed);
  int n = writesSinceCheckpoint_.fetch_add(1) + 1;
  if (n == 1 || n == kCheckpointEvery) cv_.notify_one();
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
  // Start the log now, while the game is still loading: the write that starts
  // a log syncs its header, and that should not be one of the game's.
  uint64_t restarts = 1;
  std::string prime = "PRAGMA user_version=" + std::to_string(restarts);
  sqlite3_exec(db, prime.c_str(), nullptr, nullptr, nullptr);
  bool owed = false;   // the log still wants a complete checkpoint and a restart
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
      }
      backOff = owed;
    }
    l.lock();
  }
  l.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace eng
