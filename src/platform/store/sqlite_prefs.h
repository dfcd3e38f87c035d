#pragma once
// The preference store on disk: one SQLite database in the save-data folder.
//
// Every SetInt is its own committed transaction before it returns. The
// database runs in WAL mode and the game's connection never syncs
// (synchronous=OFF): a commit reaches the operating system before the call
// returns, so a crash or kill -9 of the game never loses it, and no commit
// waits for the disk. A power cut takes at most kDurableWithin (0.2 s) of
// play, at any write rate: a sync thread fdatasyncs the log kSyncAfter (half
// the bound) after the first write the disk may not hold, sooner when writes
// go quiet, leaving the other half for the sync itself.
//
// Saving must never make a frame stutter, so the things that do wait for
// the disk are kept off the game's thread:
//  - Syncing the log, as above, on a thread of its own, so that no
//    checkpoint, however slow, puts a sync off.
//  - Checkpoints (folding the log back into the database, two fsyncs). The
//    automatic checkpoint is off (it ran inside the write that crossed 1000
//    pages, 5-10 ms here); a checkpoint thread does it with its own
//    connection once a burst of writes has quieted down, or every
//    kCheckpointEvery writes during a long one.
//  - Restarting the log from its start. After a quiet spell the checkpoint
//    thread restarts it itself with a tiny write of its own, and the log is
//    cut back to kLogSizeLimit. Writes that never pause (thousands a second)
//    leave it no moment to: past kLogFramesCap frames the checkpoint holds
//    the writers for the little it has left (one write waits a few ms) so
//    the log starts over, and a sync never has more than a few MB to write.
// The game's connection waits for the background one (rarely, for at most
// the one restart) with short sleeps rather than SQLite's 1 ms and up.
//
// A write that fails (a full disk) keeps its value waiting; the waiting values
// are written together as soon as a write works again, and once more when the
// store closes. A store that reads but can never be written (a damaged header)
// is moved aside like a broken one, and a fresh store starts with what it held.
//
// A damaged store keeps every row that can still be read (salvage.h). Setting
// it aside never leaves the values in memory alone: the fresh store is built
// and synced as prefs.db.fresh, the damaged file gets its second name
// prefs.db.broken-N, and only then is the fresh one renamed over prefs.db; a
// start that finds the job half done finishes it. An empty prefs.db (a first
// start killed before its first save) is a fresh store, told in the log only.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/engine/services.h"
#include "platform/store/save_folder.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// The most play a power cut can take, at any write rate: every write is on
// the disk within this of its return. The one statement of the bound (the
// docs and the test read it from here).
inline constexpr std::chrono::milliseconds kDurableWithin{200};

class SqlitePrefs final : public PrefStore {
 public:
  using Report = std::function<void(const std::string&)>;
  // Opens (or creates) `dir`/prefs.db. A file that is not a valid store (a
  // tiny file, garbage, a store that cannot be written) is moved aside to
  // prefs.db.broken-N and a fresh store starts with whatever could be read
  // from it; a folder that cannot be written (read-only, or a full disk)
  // leaves the store working in memory, from the values saved there when they
  // can be read. Each case is told once through `report`, in the folder's
  // parking.log and as a notice for the player.
  //
  // With `holdFolder` the store first locks the folder for as long as it is
  // open; when another process holds it, nothing is opened or written and
  // heldElsewhere() says so in one line.
  //
  // `header`, when given, is the first line this run writes to parking.log
  // (once the folder is held).
  SqlitePrefs(const std::string& dir, Report report, bool holdFolder = false, const std::string& header = "");
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int32_t GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int32_t value) override;

  bool persistent() const { return db_ != nullptr; }
  const std::string& heldElsewhere() const { return heldElsewhere_; }
  // Values whose write failed and that wait for room on the disk.
  size_t waiting() const { return waiting_.size(); }
  // Tries the waiting values now; true when none is left waiting.
  bool SaveWaiting();
  // Writes committed so far, and how many of them the disk holds for sure.
  uint64_t committedWrites() const { return writes_.load(); }
  uint64_t durableWrites() const { return durable_.load(); }
  const std::string& path() const { return path_; }
  // Folds the write-ahead log into the database now (tests, shutdown).
  void Checkpoint();

  // Called with each step of setting a damaged store aside, so tests can stop
  // the process there. One for the process; nullptr: none.
  using StepHook = void (*)(const char* step);
  static void SetStepHook(StepHook hook);

 private:
  // False with the reason; `invalid` when the file is not a store at all.
  bool OpenDb(std::string& why, bool& invalid);
  void Close();
  // Reads the values of a store that cannot be opened for writing; true when it could.
  bool LoadReadOnly();
  // A write that is refused by the file itself, not the folder: a probe file
  // can be written beside it.
  bool FolderTakesWrites() const;
  // Builds a fresh store holding `values` under a temporary name, syncs it,
  // keeps the damaged file (and its log) as prefs.db.broken-N and renames the
  // fresh one over prefs.db. False with the reason.
  bool SetAside(const std::map<std::string, int32_t>& values, std::string& aside, std::string& error);
  // The steps after the fresh store is whole; a start that finds one goes on from here.
  bool SwapInFresh(std::string& aside, std::string& error);
  // Finishes a set-aside a kill stopped (see the constructor).
  void FinishSetAside();
  // Sets the store at `path_` aside and starts a fresh one holding `values_`
  // (and what waits); `lost` values could not be read from it.
  void Replace(const std::string& why, const char* state, size_t lost = 0, bool estimated = false,
               bool unknown = false);
  // What SQLite's own check of the file finds wrong; empty when nothing.
  std::string Damage();
  // Writes `values` in one transaction.
  int WriteAll(const std::map<std::string, int32_t>& values);
  void Tell(const std::string& line, const std::string& notice);
  // A line for the save folder's log alone: nothing the player need know.
  void Note(const std::string& line);
  // A write that changes nothing the game reads; the error when it fails.
  int Probe();
  // Counts `n` committed writes for the background thread.
  void Wrote(int n);
  void StartBackground();
  void StopBackground();
  void CheckpointLoop();
  void SyncLoop();

  std::string dir_, path_;
  Report report_;
  SaveFolderLock lock_;
  std::string heldElsewhere_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  std::unordered_map<std::string, int32_t> values_;
  bool failedWrite_ = false;
  // Writes that failed, latest value per key, and when they were last tried.
  std::map<std::string, int32_t> waiting_;
  std::chrono::steady_clock::time_point lastTry_{};
  bool reopenable_ = false;  // no store open, but the folder may take writes later

  std::mutex m_;
  std::condition_variable cv_;      // the checkpointer's
  std::condition_variable syncCv_;  // the syncer's
  std::atomic<bool> stop_{false};
  std::atomic<int> writesSinceCheckpoint_{0};
  std::atomic<uint64_t> writes_{0};    // all writes, so the background thread can tell a quiet spell
  std::atomic<bool> unsynced_{false};  // a write since the log was last made durable
  std::atomic<uint64_t> durable_{0};   // writes_ as it was before the last sync that worked
  std::atomic<std::chrono::steady_clock::rep> firstUnsynced_{0};  // when the first write since then returned
  std::thread checkpointer_, syncer_;
};

// Runs after every committed write, on the writing thread: the browser build
// copies the save folder to lasting storage from it. One for the process,
// set before any store opens; nullptr: none.
using StoreCommitHook = void (*)();
void SetStoreCommitHook(StoreCommitHook hook);
// Runs after each sync that made the log durable, on the store's sync thread
// (within kDurableWithin of every write): the point to copy the save folder to
// storage that outlasts the process. nullptr: none.
using StoreSyncHook = void (*)();
void SetStoreSyncHook(StoreSyncHook hook);

// The platform's per-user data folder (eng::SaveFolder): $XDG_DATA_HOME/parking,
// else ~/.local/share/parking, else the platform's per-app folder.
std::string DefaultDataDir();

}  // namespace eng
