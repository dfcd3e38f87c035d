#include "platform/store/save_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/engine/platform.h"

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

namespace {
// Lines the disk refused, per folder, oldest first, and how many the cap dropped.
struct Held {
  std::deque<std::string> lines;
  size_t bytes = 0;
  size_t dropped = 0;
};
std::mutex heldLock;
std::map<std::string, Held>& HeldLines() {
  static std::map<std::string, Held> m;
  return m;
}

// Appends `text` whole or not at all; false when the disk refused it.
bool AppendWhole(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  const off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A line cut short by a full disk would be written twice once it is retried.
  if (done < text.size() && before >= 0 && ftruncate(fd, before) != 0) {}
  close(fd);
  return done == text.size();
}
}  // namespace

void AppendSaveLog(const std::string& dir, const std::string& line) {
  // The player's own save folder logs to the state folder; one named with --data-dir keeps its log.
  std::string logDir = dir;
  if (dir == SaveFolder() && (logDir = LogFolder()) != dir) {
    std::error_code ec;
    std::filesystem::create_directories(logDir, ec);
  }
  const std::string path = logDir + "/parking.log";
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (gmtime_r(&now, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &tm);
  std::string text = line.empty() ? std::string() : std::string(when) + " parking: " + line + "\n";

  std::lock_guard<std::mutex> l(heldLock);
  Held& held = HeldLines()[dir];
  // What waited goes first, in order, then this line; what the disk still
  // refuses waits on, up to kSaveLogHeld bytes (the oldest make room).
  std::string all;
  if (held.dropped)
    all += std::string(when) + " parking: " + std::to_string(held.dropped) +
           " lines were lost while the disk was full\n";
  for (auto& h : held.lines) all += h;
  all += text;
  if (all.empty()) return;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && st.st_size + static_cast<long>(all.size()) > kSaveLogLimit)
    std::rename(path.c_str(), (path + ".1").c_str());
  if (AppendWhole(path, all)) {
    held = Held{};
    return;
  }
  if (text.empty()) return;
  held.lines.push_back(text);
  held.bytes += text.size();
  while (held.bytes > kSaveLogHeld && held.lines.size() > 1) {
    held.bytes -= held.lines.front().size();
    held.lines.pop_front();
    ++held.dropped;
  }
}

size_t HeldSaveLogLines(const std::string& dir) {
  std::lock_guard<std::mutex> l(heldLock);
  auto it = HeldLines().find(dir);
  return it == HeldLines().end() ? 0 : it->second.lines.size();
}

}  // namespace eng
