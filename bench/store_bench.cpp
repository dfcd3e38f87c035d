// One committed preference-store write, beside a bare write+fsync of a small
// record in the same folder, in the same run; and writes at frame pace with the
// log made durable beside them. Each reports its median and worst
// of 10,000 (the counters "median_us" and "worst_us"); the store's worst must
// stay under 2 ms so that saving never makes a frame stutter. "blocked_worst_us"
// is the worst of the writes that waited (for a lock or the disk) rather than
// being preempted by another process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/sqlite_prefs.h"

namespace {

constexpr int kWrites = 10000;

std::string BenchDir() {
  // The save-data folder's file system: the one the game writes to.
  std::string base = std::getenv("PARKING_BENCH_DIR") ? std::getenv("PARKING_BENCH_DIR")
                                                      : std::filesystem::temp_directory_path().string();
  std::string tmpl = base + "/parking-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) std::abort();
  return buf.data();
}

// The worst write that gave up the CPU itself (a voluntary switch: it waited
// for a lock or the disk), apart from ones the scheduler preempted on a busy
// machine; 0 when none did.
double blockedWorstUs = 0;
int blockedWrites = 0;

void Report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["worst_us"] = us.back();
  state.counters["blocked"] = blockedWrites;
  state.counters["blocked_worst_us"] = blockedWorstUs;
  blockedWorstUs = 0;
  blockedWrites = 0;
}

long VoluntarySwitches() {
  struct rusage r {};
  getrusage(RUSAGE_THREAD, &r);
  return r.ru_nvcsw;
}

// Times one call, noting it when it blocked.
template <class F>
double TimeOne(F&& f) {
  long v0 = VoluntarySwitches();
  auto t0 = std::chrono::steady_clock::now();
  f();
  auto t1 = std::chrono::steady_clock::now();
  double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
  if (VoluntarySwitches() != v0) {
    ++blockedWrites;
    blockedWorstUs = std::max(blockedWorstUs, us);
  }
  return us;
}

template <class F>
std::vector<double> Time(F&& one) {
  std::vector<double> us;
  us.reserve(kWrites);
  for (int i = 0; i < kWrites; ++i) us.push_back(TimeOne([&] { one(i); }));
  return us;
}

void BM_StoreCommittedWrite(benchmark::State& state) {
  std::string dir = BenchDir();
  std::vector<double> us;
  {
    eng::SqlitePrefs store(dir, [](const std::string& m) { fprintf(stderr, "%s\n", m.c_str()); });
    // The game's key mix: a few hot keys (Cash, adscount) and families.
    for (auto _ : state) {
      us = Time([&](int i) {
        switch (i % 4) {
          case 0: store.SetInt("Cash", i); break;
          case 1: store.SetInt("adscount", i % 6); break;
          case 2: store.SetInt("Car" + std::to_string(i % 7) + "Color" + std::to_string(i % 7), i & 1); break;
          default: store.SetInt("Multiplayer_lvl" + std::to_string(i % 20 + 1), 1); break;
        }
      });
    }
  }
  Report(state, us);
  std::filesystem::remove_all(dir);
}

// The game's pattern: bursts (a level's end writes a handful of keys, the
// first-run defaults 113) with quiet spells of 0.1 to 0.3 s between, so that
// the background checkpoints and restarts of the log run between the bursts
// and, now and then, beside a write.
void BM_StoreWritesInBursts(benchmark::State& state) {
  std::string dir = BenchDir();
  std::vector<double> us;
  {
    eng::SqlitePrefs store(dir, [](const std::string& m) { fprintf(stderr, "%s\n", m.c_str()); });
    for (auto _ : state) {
      us.clear();
      const int kBurstWrites = 3000;
      us.reserve(kBurstWrites);
      int inBurst = 0, burst = 0;
      for (int i = 0; i < kBurstWrites; ++i) {
        if (inBurst == 0) {
          if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100 + (burst * 37) % 200));
          inBurst = burst % 3 == 0 ? 113 : 4 + burst % 7;
          ++burst;
        }
        --inBurst;
        std::string key = "Car" + std::to_string(i % 7) + (i & 1 ? "Rim" : "Color") + std::to_string(i / 7 % 7);
        us.push_back(TimeOne([&] { store.SetInt(key, i & 1); }));
      }
      state.counters["bursts"] = burst;
    }
  }
  Report(state, us);
  std::filesystem::remove_all(dir);
}

// A write every frame (16 ms) for five seconds: no burst ever ends, so the
// background thread syncs the log on its deadline beside the game's writes.
// Reports the worst write and the longest a write waited to be durable.
void BM_StoreWritesEveryFrame(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  std::string dir = BenchDir();
  std::vector<double> us;
  double worstLagMs = 0;
  state.counters["bound_ms"] = static_cast<double>(eng::kDurableWithin.count());
  {
    eng::SqlitePrefs store(dir, [](const std::string& m) { fprintf(stderr, "%s\n", m.c_str()); });
    for (auto _ : state) {
      std::vector<std::pair<uint64_t, clock::time_point>> made;
      size_t checked = 0;
      for (int i = 0; i < 300; ++i) {
        auto t0 = clock::now();
        us.push_back(TimeOne([&] { store.SetInt(i % 2 ? "Cash" : "adscount", i); }));
        made.push_back({store.committedWrites(), clock::now()});
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(16));
        const uint64_t durable = store.durableWrites();
        for (; checked < made.size() && made[checked].first <= durable; ++checked)
          worstLagMs = std::max(worstLagMs,
                                std::chrono::duration<double, std::milli>(clock::now() - made[checked].second).count());
      }
    }
  }
  Report(state, us);
  state.counters["durable_worst_ms"] = worstLagMs;
  std::filesystem::remove_all(dir);
}

// The longest any write waits to be on the disk when writes come at `perSecond`
// for `seconds`, against the store's one bound (kDurableWithin).
double DurableLagMs(eng::SqlitePrefs& store, int perSecond, double seconds, std::vector<double>& us, double& walMb) {
  using clock = std::chrono::steady_clock;
  std::vector<std::pair<uint64_t, clock::time_point>> made;
  size_t checked = 0;
  double worst = 0;
  const auto gap = std::chrono::nanoseconds(1000000000 / perSecond);
  const auto start = clock::now();
  const int n = static_cast<int>(perSecond * seconds);
  made.reserve(static_cast<size_t>(n));
  std::error_code ec;
  for (int i = 0; i < n; ++i) {
    us.push_back(TimeOne([&] { store.SetInt("Key" + std::to_string(i % 300), i); }));
    made.push_back({store.committedWrites(), clock::now()});
    const uint64_t durable = store.durableWrites();
    const auto now = clock::now();
    for (; checked < made.size() && made[checked].first <= durable; ++checked)
      worst = std::max(worst, std::chrono::duration<double, std::milli>(now - made[checked].second).count());
    if (i % 256 == 0)
      walMb = std::max(walMb, static_cast<double>(std::filesystem::file_size(store.path() + "-wal", ec)) / (1 << 20));
    std::this_thread::sleep_until(start + gap * (i + 1));
  }
  // The last writes: the lag once the store has caught up.
  while (checked < made.size() && clock::now() - made.back().second < std::chrono::seconds(5)) {
    const uint64_t durable = store.durableWrites();
    const auto now = clock::now();
    for (; checked < made.size() && made[checked].first <= durable; ++checked)
      worst = std::max(worst, std::chrono::duration<double, std::milli>(now - made[checked].second).count());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (checked < made.size()) worst = 1e9;
  return worst;
}

// 10,000 writes a second for five seconds, far past anything the game does:
// the log still reaches the disk within the bound, and stays small.
void BM_StoreTenThousandWritesASecond(benchmark::State& state) {
  std::string dir = BenchDir();
  std::vector<double> us;
  double lag = 0, walMb = 0;
  {
    eng::SqlitePrefs store(dir, [](const std::string& m) { fprintf(stderr, "%s\n", m.c_str()); });
    for (auto _ : state) lag = DurableLagMs(store, 10000, 5, us, walMb);
  }
  Report(state, us);
  state.counters["durable_worst_ms"] = lag;
  state.counters["bound_ms"] = static_cast<double>(eng::kDurableWithin.count());
  state.counters["wal_max_mb"] = walMb;
  std::filesystem::remove_all(dir);
}

void BM_BareWriteFsync(benchmark::State& state) {
  std::string dir = BenchDir();
  int fd = open((dir + "/record").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<double> us;
  for (auto _ : state) {
    us = Time([&](int i) {
      char rec[32];
      int n = snprintf(rec, sizeof rec, "Cash=%d\n", i);
      if (pwrite(fd, rec, static_cast<size_t>(n), 0) != n || fsync(fd) != 0) std::abort();
    });
  }
  close(fd);
  Report(state, us);
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StoreCommittedWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreWritesInBursts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreWritesEveryFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTenThousandWritesASecond)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWriteFsync)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
