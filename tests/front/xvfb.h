#pragma once
// A private X server for window tests and benchmarks: Xvfb picks a free
// display itself (-displayfd), so runs started at the same time by several
// people on one machine never share one; DISPLAY points at it until this goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace testing_support {

class Xvfb {
 public:
  explicit Xvfb(int width = 1280, int height = 720) {
    const char* bin = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(bin)) {
      error_ = "Xvfb is not installed (scripts/deps installs xvfb)";
      return;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "cannot start Xvfb: no pipe";
      return;
    }
    // Kept clear of the child's descriptor number: a dup2 onto itself would keep close-on-exec.
    int high = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    fds[1] = high;
    // The server writes the display number it took to this descriptor once it listens.
    constexpr int kChildFd = 3;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24", fd = std::to_string(kChildFd);
    const char* argv[] = {bin,         "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp",        "-noreset", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], kChildFd);  // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid_, bin, &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      close(fds[0]);
      error_ = "cannot start Xvfb";
      return;
    }
    std::string number;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;  // the server died before it listened
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      Stop();
      error_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  std::string display_, error_;
};

}  // namespace testing_support
