#include "platform/store/sqlite_prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

namespace fs = std::filesystem;

namespace {
constexpr int kCheckpointEvery = 256;  // writes between background checkpoints

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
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
  std::string why;
  if (!OpenDb(why)) {
    bool exists = fs::exists(path_, ec);
    bool notADb = why.find("not a database") != std::string::npos || why.find("malformed") != std::string::npos ||
                  why.find("not a valid store") != std::string::npos;
    if (exists && notADb) {
      // Keep the broken file for inspection, under a name no later start reuses.
      std::string aside;
      for (int n = 1;; ++n) {
        aside = path_ + ".broken-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
      }
      Close();
      fs::rename(path_, aside, ec);
      fs::remove(path_ + "-wal", ec);
      fs::remove(path_ + "-shm", ec);
      if (report_)
        report_(path_ + ": not a valid preference store (" + why + "); moved aside to " + aside +
                ", starting with a fresh store");
      if (!OpenDb(why) && report_) report_(path_ + ": " + why + "; progress is kept in memory only");
    } else if (report_) {
      report_(path_ + ": " + why + "; progress is kept in memory only");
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

bool SqlitePrefs::OpenDb(std::string& why) {
  Close();
  values_.clear();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=NORMAL") ||
      !Exec(db_, "PRAGMA wal_autocheckpoint=0") ||
      !Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID")) {
    why = sqlite3_errmsg(db_);
    Close();
    return false;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    Close();
    return false;
  }
  int step;
  while ((step = sqlite3_step(q)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    int bytes = sqlite3_column_bytes(q, 0);
    sqlite3_int64 v = sqlite3_column_int64(q, 1);
    if (!k || v < INT32_MIN || v > INT32_MAX || sqlite3_column_type(q, 1) != SQLITE_INTEGER) {
      why = "not a valid store: a value that is not a 32-bit integer";
      sqlite3_finalize(q);
      Close();
      return false;
    }
    values_[std::string(k, static_cast<size_t>(bytes))] = static_cast<int32_t>(v);
  }
  sqlite3_finalize(q);
  if (step != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    Close();
    return false;
  }
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &put_, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    Close();
    return false;
  }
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
  if (writesSinceCheckpoint_.fetch_add(1) + 1 >= kCheckpointEvery) cv_.notify_one();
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
  sqlite3_busy_timeout(db, 50);
  std::unique_lock<std::mutex> l(m_);
  while (!stop_) {
    cv_.wait_for(l, std::chrono::seconds(5), [&] { return stop_ || writesSinceCheckpoint_ >= kCheckpointEvery; });
    if (stop_) break;
    if (writesSinceCheckpoint_ == 0) continue;
    writesSinceCheckpoint_ = 0;
    l.unlock();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    l.lock();
  }
  l.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace eng
