// Process start to the first frame of scene 1, headless (target: under 50 ms).
//  - BM_ProcessToFirstFrame: runs the real binary as a player's start would,
//    `parking --headless --data-dir D --scene 1 --exec FILE` with "step",
//    "echo" and "quit", and times it from fork to the echo that the first frame
//    has run (loading the program and its libraries, opening the store,
//    reading the settings and scene list, building scene 1 and its first
//    frame). BM_ProcessStartToExit adds the exit (closing the store folds its
//    log into the database: fsyncs).
//  - BM_InProcessToFirstFrame: the same start-up inside this process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "parking_paths.h"

namespace {

std::string TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "parking-bench-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) std::abort();
  return buf.data();
}

void Run(benchmark::State& state, bool toExit) {
  std::string save = TempDir();
  std::string script = (std::filesystem::path(save) / "script.txt").string();
  FILE* f = fopen(script.c_str(), "w");
  fputs("step\necho first frame\nquit\n", f);
  fclose(f);
  for (auto _ : state) {
    int p[2];
    if (pipe(p) != 0) std::abort();
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(p[1], 1);
      close(p[0]);
      close(p[1]);
      std::vector<std::string> args{PARKING_BINARY, "--headless", "--data-dir", save, "--scene", "1", "--exec", script};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(PARKING_BINARY, argv.data());
      _exit(127);
    }
    close(p[1]);
    char buf[64];
    ssize_t n = read(p[0], buf, sizeof buf);  // "first frame"
    auto t1 = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    auto t2 = std::chrono::steady_clock::now();
    close(p[0]);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not start and exit 0");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>((toExit ? t2 : t1) - t0).count());
  }
  std::filesystem::remove_all(save);
}

void BM_ProcessToFirstFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
void BM_ProcessStartToExit(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_ProcessStartToExit)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_InProcessToFirstFrame(benchmark::State& state) {
  std::string save = TempDir();
  app::GameRegistry();
  for (auto _ : state) {
    app::Options o;
    o.headless = true;
    o.dataDir = save;
    o.scene = std::to_string(1);  // (a literal here trips a false -Wrestrict of g++ 12)
    std::ostringstream out, err;
    auto g = std::make_unique<app::Game>(o, out, err);
    std::string e;
    if (!g->Init(e)) {
      state.SkipWithError(e.c_str());
      break;
    }
    g->console().Step(1);
    state.PauseTiming();  // not the shutdown
    g.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(save);
}
BENCHMARK(BM_InProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
