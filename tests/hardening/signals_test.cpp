// SIGTERM and SIGINT end the game within a second whatever it is doing, a
// long `bot` or `wait` or a script read from a pipe included, and the store
// closes cleanly on the way out: the values are there for the next start and
// the save folder's lock is free.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "parking_paths.h"
#include "platform/store/sqlite_prefs.h"
#include "support/fixtures.h"

using testing_support::Child;
using testing_support::TempDir;

namespace {

// The game itself, its standard error in the same pipe as its output.
int Game(const std::vector<std::string>& args) {
  dup2(1, 2);
  std::vector<std::string> all{PARKING_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  return 127;
}
testing_support::ChildEntry game("game", Game);

}  // namespace

TEST(HardeningSignals, EndTheGameCleanlyWithinASecondInEveryState) {
  struct Case {
    const char* what;
    int sig;
    std::string script;  // ends in "echo ready" before the long command; empty: read from a pipe that stays open
  };
  // At a ten-thousandth of the time scale the autopilot drives for minutes,
  // and an hour of game time in a level takes longer: only the signal ends them.
  const std::vector<Case> cases = {
      {"SIGTERM during bot", SIGTERM,
       "pref CarSelect 1\nscene 2\ndt 0.001\ntimescale 0.0001\necho ready\nbot 100\necho after\n"},
      {"SIGINT during bot", SIGINT,
       "pref CarSelect 1\nscene 2\ndt 0.001\ntimescale 0.0001\necho ready\nbot 100\necho after\n"},
      {"SIGTERM during wait", SIGTERM, "pref CarSelect 1\nscene 2\necho ready\nwait 3600\necho after\n"},
      {"SIGTERM in the headless game loop", SIGTERM, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("s.txt", "pref Cash 4242\n" + c.script);
    std::vector<std::string> args{"--headless", "--data-dir", dir.path()};
    if (!c.script.empty()) args.insert(args.end(), {"--exec", dir.File("s.txt")});
    else args.insert(args.end(), {"--scene", "1"});
    Child g("game", args);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (!c.script.empty()) {
      while (out.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        if (!g.ReadSome(out, 100)) break;
      ASSERT_NE(out.find("ready\n"), std::string::npos) << out;
    }
    // Into the long command (or the loop) for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto sent = std::chrono::steady_clock::now();
    kill(g.pid(), c.sig);
    const int status = g.Wait();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    out += g.ReadRest();
    EXPECT_EQ(status, 128 + c.sig) << out;
    EXPECT_LT(took, 1.0) << "seconds from the signal to the end";
    EXPECT_EQ(out.find("after"), std::string::npos) << "the script stops: " << out;
    // The lock is free and the values are saved.
    std::vector<std::string> said;
    eng::SqlitePrefs next(
        dir.path(), [&](const std::string& m) { said.push_back(m); }, true);
    EXPECT_EQ(next.heldElsewhere(), "");
    EXPECT_TRUE(said.empty()) << said.front();
    if (!c.script.empty()) { EXPECT_EQ(next.GetInt("Cash"), 4242); }
  }
}

TEST(HardeningSignals, AScriptReadFromAnOpenPipeEndsOnSigint) {
  // The script on standard input is waiting for its next line.
  TempDir dir;
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[1]);
    std::vector<std::string> a{PARKING_BINARY, "--headless", "--data-dir", dir.path(), "--exec", "-"};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  ASSERT_EQ(write(in[1], "pref Cash 7\n", 12), 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  int st = 0;
  waitpid(pid, &st, 0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  close(in[1]);
  ASSERT_TRUE(WIFEXITED(st)) << "ended by the signal itself, not by the game";
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGINT);
  EXPECT_LT(took, 1.0);
  eng::SqlitePrefs next(dir.path(), nullptr, true);
  EXPECT_EQ(next.heldElsewhere(), "");
  EXPECT_EQ(next.GetInt("Cash"), 7);
}
