#pragma once
// The preference store on disk: one SQLite database in the save-data folder.
//
// Every SetInt is its own committed transaction before it returns. The
// database runs in WAL mode with synchronous=NORMAL: a commit reaches the
// operating system before the call returns, so a crash or kill -9 of the game
// never loses it, and no commit waits for the disk.
//
// Saving must never make a frame stutter, so the two things that do wait for
// the disk are kept off the game's thread:
//  - Checkpoints (folding the log back into the database, two fsyncs). The
//    automatic checkpoint is off (it ran inside the write that crossed 1000
//    pages, 5-10 ms here); a background thread checkpoints with its own
//    connection once a burst of writes has quieted down, or every
//    kCheckpointEvery writes during a long one.
//  - Restarting the log from its start, which syncs the log's header. Left to
//    the game's next write it would cost that write an fsync; the background
//    thread restarts it itself right after a complete checkpoint, with a tiny
//    write of its own, and the log is cut back to kLogSizeLimit.
// The game's connection waits for the background one (rarely, for at most
// the one restart) with short sleeps rather than SQLite's 1 ms and up.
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
  // cannot be written (read-only, or a full disk) leaves the store working in
  // memory, from the values saved there when they can be read. Each case is
  // told once through `report`.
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
  // False with the reason; `invalid` when the file is not a store at all.
  bool OpenDb(std::string& why, bool& invalid);
  void Close();
  // Reads the values of a store that cannot be opened for writing; true when it could.
  bool LoadReadOnly();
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
  std::atomic<uint64_t> writes_{0};  // all writes, so the background thread can tell a quiet spell
  std::thread checkpointer_;
};

// The platform's per-user data folder: $XDG_DATA_HOME/parking, else ~/.local/share/parking.
std::string DefaultDataDir();

}  // namespace eng
