#pragma once
// The save folder around the store: a lock held for the whole run, so two
// copies of the game never write over each other's progress, and a small log
// of what went wrong with saving, for when standard error is not looked at.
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

// Appends one line, with the time, to `dir`/parking.log; quietly does nothing
// when the folder cannot be written (the line has gone to standard error too).
void AppendSaveLog(const std::string& dir, const std::string& line);

}  // namespace eng
