/*
 * Holds a file lock on the save folder for as long as its descriptor stays open, and appends to a
 * log that keeps one older generation.
 */
#include "platform/store/save_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace eng {

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) close(fd_);
}

bool SaveFolderLock::Acquire(const std::string& dir, std::string& err) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/parking.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A read-only folder still lets an existing lock file be locked.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Success without a lock: fd_ is left as it was, so held() tells this case apart.
  if (fd < 0) return true;
  int rc;
  // flock counts a second open of the same file as a rival even within one process, so acquiring a
  // folder already held reports busy.
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
  if (rc != 0) {
    // Read before close, which may overwrite errno.
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    if (!busy) return true;  // a file system without locks: nothing to hold
    err = "the game is already running with the save folder " + dir + "; close it first";
    return false;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return true;
}

void AppendSaveLog(const std::string& dir, const std::string& line) {
  const std::string path = dir + "/parking.log";
  struct stat st {};
  // At 262100 bytes, a 50-byte line passes 262144, so the log is renamed first, replacing any
  // earlier parking.log.1.
  if (stat(path.c_str(), &st) == 0 && st.st_size + static_cast<long>(line.size()) > kSaveLogLimit)
    std::rename(path.c_str(), (path + ".1").c_str());
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return;
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (gmtime_r(&now, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &tm);
  std::fprintf(f, "%s parking: %s\n", when, line.c_str());
  std::fclose(f);
}

}  // namespace eng
