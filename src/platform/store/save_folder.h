#pragma once
// The save folder around the store: a lock held for the whole run, so two
// copies of the game never write over each other's progress, and a small log
// of what went wrong with saving, for when standard error is not looked at.
#include <cstddef>
#include <string>

namespace eng {

class SaveFolderLock {
 public:
  SaveFolderLock() = default;
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  // Locks `dir`/parking.lock, making the folder if need be. False with a
  // one-line message only when another process holds it: a folder that cannot
  // be made or written is the store's to report, and play goes on.
  bool Acquire(const std::string& dir, std::string& err);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

inline constexpr long kSaveLogLimit = 256 * 1024;  // bytes before parking.log moves to parking.log.1

inline constexpr size_t kSaveLogHeld = 64 * 1024;  // bytes of lines held while the disk refuses them

// Appends one line, with the time, to `dir`/parking.log. A line the disk
// refuses (a full disk) is held, up to kSaveLogHeld, and written before the
// next line that gets through, with its own time; "" writes only what is held.
// A folder that cannot be written at all just drops it (the line has gone to
// standard error too).
void AppendSaveLog(const std::string& dir, const std::string& line);
// Lines held for `dir`, waiting for room.
size_t HeldSaveLogLines(const std::string& dir);

}  // namespace eng
