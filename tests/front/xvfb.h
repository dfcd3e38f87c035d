#pragma once
// A private X server for window tests and benchmarks: Xvfb on a free display
// number, DISPLAY pointed at it, stopped again when this goes away.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace testing_support {

class Xvfb {
 public:
  explicit Xvfb(int width = 1280, int height = 720) {
    const char* bin = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(bin)) { error_ = "Xvfb is not installed (scripts/deps installs xvfb)"; return; }
    for (int n = 90 + static_cast<int>(getpid() % 400); n < 1000; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(sock)) continue;
      std::string disp = ":" + std::to_string(n), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      const char* argv[] = {bin, disp.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr};
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      int rc = posix_spawn(&pid_, bin, &fa, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc != 0) { pid_ = 0; error_ = "cannot start Xvfb"; return; }
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(sock)) {
          display_ = disp;
          setenv("DISPLAY", disp.c_str(), 1);
          unsetenv("WAYLAND_DISPLAY");
          return;
        }
        int st;
        if (waitpid(pid_, &st, WNOHANG) == pid_) { pid_ = 0; break; }  // lost a race for the number
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_) Stop();
    }
    error_ = "Xvfb did not start";
  }
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }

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
