// One frame of 1,000 active objects with one behaviour each (target: under
// 50 µs), and the same with the game's engine parts installed.
#include <benchmark/benchmark.h>

#include "app/game.h"
#include "app/parts.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace {

// A behaviour with the per-frame work of a typical game one: read the frame
// time and the store-free state it keeps, and nudge its own object.
class Spinner : public eng::Behaviour {
 public:
  float angle = 0;
  float speed = 90;
  void Update() override {
    angle += speed * time().deltaTime;
    if (angle > 360) angle -= 360;
  }
  static void Describe(eng::TypeBuilder<Spinner>& t) {
    t.Field("angle", &Spinner::angle).Field("speed", &Spinner::speed);
  }
};

const eng::Registry& BenchRegistry() {
  static const eng::Registry reg = [] {
    eng::Registry r;
    eng::RegisterEngineComponents(r);
    r.Register<Spinner>("Spinner");
    return r;
  }();
  return reg;
}

struct Bed {
  eng::MemoryPrefs prefs;
  eng::DebugLog log;
  eng::SeededRandom random{1};
  std::unique_ptr<eng::World> world;
  explicit Bed(const eng::Registry& reg) {
    eng::Services s;
    s.prefs = &prefs;
    s.log = &log;
    s.random = &random;
    world = std::make_unique<eng::World>(reg, s);
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      eng::Object& o = world->CreateObject("O" + std::to_string(i));
      world->AddComponent(o, *world->registry().Find("Spinner"));
    }
    world->Frame(1.0f / 60.0f);  // the Starts
  }
};

void BM_Frame1000Behaviours(benchmark::State& state) {
  Bed bed(BenchRegistry());
  bed.Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) bed.world->Frame(1.0f / 60.0f);
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Frame1000Behaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same objects beside 1,000 that have no Update (per-frame work is opt-in).
void BM_Frame1000BehavioursAnd1000Quiet(benchmark::State& state) {
  Bed bed(BenchRegistry());
  bed.Fill(1000);
  for (int i = 0; i < 1000; ++i) {
    eng::Object& o = bed.world->CreateObject("Q" + std::to_string(i));
    bed.world->AddComponent<eng::Text>(o);
  }
  bed.world->Frame(1.0f / 60.0f);
  for (auto _ : state) bed.world->Frame(1.0f / 60.0f);
}
BENCHMARK(BM_Frame1000BehavioursAnd1000Quiet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
