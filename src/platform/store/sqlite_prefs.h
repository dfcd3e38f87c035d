#pragma once
// The preference store on disk: one SQLite database in the save-data folder.
//
// Every SetInt is its own committed transaction before it returns. The
// database runs in WAL mode with synchronous=NORMAL: a commit reaches the
// operating system before the call returns, so killing the game never loses
// it, without an fsync on every write. The automatic checkpoint is off (it
// would stall the write that crosses the threshold); a background thread
// checkpoints with its own connection instead.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/engine/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqlitePrefs final : public PrefStore {
 public:
  using Report = std::function<void(const std::string&)>;
  // Opens (or creates) `dir`/prefs.db. A file that is not a valid store is
  // moved aside to prefs.db.broken-N and a fresh store starts; a folder that
  // cannot be written leaves the store working in memory. Each case is told
  // once through `report`.
  SqlitePrefs(const std::string& dir, Report report);
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int32_t GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int32_t value) override;

  bool persistent() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }
  // Folds the write-ahead log into the database now (tests, shutdown).
  void Checkpoint();

 private:
  bool OpenDb(std::string& why);
  void Close();
  void CheckpointLoop();

  std::string dir_, path_;
  Report report_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  std::unordered_map<std::string, int32_t> values_;
  bool failedWrite_ = false;

  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::atomic<int> writesSinceCheckpoint_{0};
  std::thread checkpointer_;
};

// The platform's per-user data folder: $XDG_DATA_HOME/parking, else ~/.local/share/parking.
std::string DefaultDataDir();

}  // namespace eng
