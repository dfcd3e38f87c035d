// On Mesa's software renderer under a private Xvfb at 1280x720: a gameplay
// frame (input, the world's frame, drawing with shadows and widgets, swap) at
// each quality tier (-1 the game's default, which is low here; 0 low, 1
// medium, 2 high) beside the floor frame (clear, one full-screen textured
// triangle, swap), in the same run ("ratio" of BM_GameplayOverFloor/-1, with
// the frame's draw calls and triangles, and "main_ms", the CPU time of the
// thread that sends the drawing), on Easy 1 and on Arcade 20
// (BM_CrowdedOverFloor); the worst frame across a scene switch
// (BM_SceneSwitch: into a level, the garage, the quiz, back to the menu);
// draw calls on each mode's first level and on Arcade 20 (BM_LevelDraws);
// and Arcade 20 with its cars and props copied 1, 2, 4 and 8 times
// (BM_ScaledLevel); the widget layer's share on a level and three menu
// screens (BM_WidgetLayer). Run with LP_NUM_THREADS=2, pinned to two cores. Also
// start-up to the menu's first drawn frame ("startup_ms").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "../tests/front/xvfb.h"
#include "app/game.h"
#include "platform/engine/components.h"
#include "platform/engine/tuning.h"
#include "platform/front/front.h"
#include "platform/front/render/renderer.h"
#include "platform/front/ui/widget_cache.h"

namespace {

struct Session {
  std::unique_ptr<testing_support::Xvfb> xvfb;
  std::string save;
  std::ostringstream out, err;
  std::unique_ptr<app::Game> game;
  std::unique_ptr<front::Window> win;
  double startupMs = 0;
  std::string error;
};

Session& S() {
  static Session s;
  return s;
}

bool Enter(const std::vector<const char*>& lines);

bool Open() {
  Session& s = S();
  if (s.win) return true;
  if (!s.error.empty()) return false;
  s.xvfb = std::make_unique<testing_support::Xvfb>(1280, 720);
  if (!s.xvfb->ok()) {
    s.error = s.xvfb->error();
    return false;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  char tmpl[] = "/tmp/parking-render-bench-XXXXXX";
  s.save = mkdtemp(tmpl);
  auto t0 = std::chrono::steady_clock::now();
  app::Options o;
  o.dataDir = s.save;
  o.mute = true;
  o.scene = "MainMenu";
  s.game = std::make_unique<app::Game>(o, s.out, s.err);
  std::string e;
  if (!s.game->Init(e)) {
    s.error = e;
    return false;
  }
  front::WindowOptions wo;
  wo.vsync = false;
  wo.audio = false;
  s.win = front::Window::Open(s.game->world(), s.game->console(), wo, e);
  if (!s.win) {
    s.error = e;
    return false;
  }
  s.win->Frame();  // the menu's first drawn frame
  s.startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return Enter({"set MainMenu.LevelNo 1", "pref mode 1", "scene 2"});
}

// Into a level, past its intro, with the car out.
bool Enter(const std::vector<const char*>& lines) {
  Session& s = S();
  std::string out, e;
  for (const char* line : lines)
    if (!s.game->console().Run(line, out, e)) {
      s.error = e;
      return false;
    }
  s.win->SetFixedFrameTime(1.0f / 30);
  for (int i = 0; i < 30 * 7; ++i) s.win->Frame();
  s.win->SetFixedFrameTime(0);
  return true;
}

void BM_ClearAndSwap(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  for (auto _ : st) S().win->ClearAndSwap();
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["startup_ms"] = S().startupMs;
}

void BM_GameplayFrame(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  for (auto _ : st) S().win->Frame();
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

// Drawing alone, without the world's frame: where a slow frame spends its time.
void BM_DrawOnly(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  for (auto _ : st) S().win->Draw();
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

// The process's CPU time, every thread (the software renderer's too), in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The calling thread's CPU time in ms: the game, the GL calls and the
// software renderer's vertex work, which its rasterizer threads wait on.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The last frame's draw calls and triangles, in the views and into the shadow map.
void Counts(benchmark::State& st) {
  front::DrawCounts c = front::Renderer::LastFrame();
  st.counters["draws"] = c.draws;
  st.counters["triangles"] = static_cast<double>(c.triangles);
  st.counters["shadow_draws"] = c.shadowDraws;
  st.counters["shadow_triangles"] = static_cast<double>(c.shadowTriangles);
}

// The two side by side, alternating frame by frame so that a busy machine
// slows both alike: "ratio" is the gameplay frame over the floor frame.
// "cpu_ratio" is the same in CPU time of all threads, which a shared, loaded
// machine disturbs far less than the wall clock.
void OverFloor(benchmark::State& st, int quality) {
  eng::Tuning().renderTier = quality;
  for (int i = 0; i < 5; ++i) S().win->Frame();  // the tier's targets made
  using clock = std::chrono::steady_clock;
  double clear = 0, frame = 0, clearCpu = 0, frameCpu = 0, frameMain = 0;
  for (auto _ : st) {
    auto t0 = clock::now();
    double c0 = CpuMs();
    S().win->ClearAndSwap();
    auto t1 = clock::now();
    double c1 = CpuMs(), m1 = ThreadMs();
    S().win->Frame();
    auto t2 = clock::now();
    double c2 = CpuMs();
    frameMain += ThreadMs() - m1;
    clear += std::chrono::duration<double, std::milli>(t1 - t0).count();
    frame += std::chrono::duration<double, std::milli>(t2 - t1).count();
    clearCpu += c1 - c0;
    frameCpu += c2 - c1;
  }
  double n = double(st.iterations());
  Counts(st);
  st.counters["floor_ms"] = clear / n;
  st.counters["frame_ms"] = frame / n;
  st.counters["ratio"] = clear > 0 ? frame / clear : 0;
  st.counters["cpu_ratio"] = clearCpu > 0 ? frameCpu / clearCpu : 0;
  st.counters["main_ms"] = frameMain / n;
  st.counters["fps"] = frame > 0 ? 1000.0 * n / frame : 0;
  eng::Tuning().renderTier = -1;
}

void BM_GameplayOverFloor(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  OverFloor(st, static_cast<int>(st.range(0)));
}

// The same at the default tier on the most crowded level, Arcade 20 (it
// leaves the session there).
void BM_CrowdedOverFloor(benchmark::State& st) {
  if (!Open() || !Enter({"set MainMenu.LevelNo 20", "scene 5"})) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  OverFloor(st, -1);
}

// The widget layer alone: a frame of Easy 1 (driving), the main menu, the
// garage and the series page (the menu dimmed under panels) beside the
// floor, with the still widgets from their textures (the game's way, 0),
// every widget drawn as it is (1), no widget layer (2), and the textures
// drawn again every frame (3: what a frame that redraws them costs).
// "blended_px" is the area ImGui blended in the last frame, "cached" and
// "live" its widgets from textures and drawn as they are, "quads" the boxes
// the textures took, "build_ms" the CPU time making and knowing their lists.
const std::vector<const char*> kWidgetScreens[] = {{"scene 1", "set MainMenu.LevelNo 1", "pref mode 1", "scene 2"},
                                                   {"scene 1"},
                                                   {"scene 1", "call MainMenu.OpenGarage"},
                                                   {"scene 1", "call MainMenu.Drive_btn"}};
const char* const kWidgetScreenNames[] = {"easy1", "menu", "garage", "series"};
const char* const kWidgetModes[] = {"cached", "plain", "none", "redrawn"};

void BM_WidgetLayer(benchmark::State& st) {
  const auto screen = static_cast<size_t>(st.range(0)), mode = static_cast<size_t>(st.range(1));
  if (!Open() || !Enter(kWidgetScreens[screen])) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  front::WidgetLayer() = {.drawn = mode != 2, .cached = mode == 0 || mode == 3, .counted = true, .redrawn = mode == 3};
  OverFloor(st, -1);
  const front::WidgetLayerCounts& c = front::LastWidgetLayer();
  st.counters["blended_px"] = c.blendedPixels;
  st.counters["cached"] = c.cachedWidgets;
  st.counters["live"] = c.liveWidgets;
  st.counters["layers"] = c.layers;
  st.counters["quads"] = c.quads;
  st.counters["build_ms"] = c.buildMs;
  front::WidgetLayer() = {};
  st.SetLabel(std::string(kWidgetScreenNames[screen]) + " " + kWidgetModes[mode]);
}

// Arcade 20 with its cars and props (all under the level object but its
// start and its bays) copied N times over, each copy beside the last by the
// level's width plus 20 m: "per_copy_ms" should not grow with N.
void BM_ScaledLevel(benchmark::State& st) {
  int times = static_cast<int>(st.range(0));
  if (!Open() || !Enter({"set MainMenu.LevelNo 20", "scene 5"})) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  eng::World& w = S().game->world();
  const eng::TypeInfo* info = w.registry().Find("LevelInfo");
  eng::Component* li = info ? w.LiveInstance(*info) : nullptr;
  if (!li) {
    st.SkipWithError("no LevelInfo in the scene");
    return;
  }
  eng::Object& level = li->object();
  std::vector<eng::Object*> props;
  float lo = 1e9f, hi = -1e9f;
  for (eng::Object* c : level.children()) {
    if (c->name() == "Start" || c->CompareTag("Finish")) continue;
    props.push_back(c);
    lo = std::min(lo, c->localPosition().x);
    hi = std::max(hi, c->localPosition().x);
  }
  for (int k = 1; k < times; ++k)
    for (eng::Object* p : props)
      w.Instantiate(*p, &level)
          .SetLocalPosition(p->localPosition() + eng::Vec3{(hi - lo + 20) * static_cast<float>(k), 0, 0});
  for (int i = 0; i < 90; ++i) S().win->Frame();  // the copies merged too
  double total = 0;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    S().win->Frame();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  Counts(st);
  double ms = total / double(st.iterations());
  st.counters["frame_ms"] = ms;
  st.counters["per_copy_ms"] = ms / times;
}

// Draw calls and triangles on each mode's first level and on the most
// crowded one, driving on from where the intro leaves the car:
// "most_draws" is the frame with the most of them.
struct Level {
  const char* name;
  std::vector<const char*> lines;
};
const Level kLevels[] = {
    {"easy1", {"scene 1", "set MainMenu.LevelNo 1", "scene 2"}},
    {"fun1", {"scene 1", "set MainMenu.LevelNo 1", "scene 3"}},
    {"crismis1", {"scene 1", "set MainMenu.LevelNo 1", "scene 4"}},
    {"arcade1", {"scene 1", "set MainMenu.LevelNo 1", "scene 5"}},
    {"rival1", {"scene 1", "pref multimodelock 1", "call MainMenu.Multiplayer_Levels 1"}},
    {"drift1", {"scene 1", "pref Driftmodelock 1", "call MainMenu.Drift_Levels 1"}},
    {"arcade20", {"scene 1", "set MainMenu.LevelNo 20", "scene 5"}},
};

void BM_LevelDraws(benchmark::State& st) {
  const Level& l = kLevels[st.range(0)];
  if (!Open() || !Enter(l.lines)) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  int most = 0;
  for (auto _ : st) {
    S().win->Frame();
    most = std::max(most, front::Renderer::LastFrame().draws);
  }
  Counts(st);
  st.counters["most_draws"] = most;
  st.SetLabel(l.name);
}

// The worst drawn frame across a switch: the console lines that make it,
// then a second and a half of frames (at 60 a second of game time; four
// for the quiz, whose loading bar fills first), each timed.
struct Switch {
  const char* name;
  std::vector<const char*> before, lines;  // `before` untimed
  int ahead = -1;                          // the scene a loading screen would read ahead while the game settles
  int frames = 90;
};
const Switch kSwitches[] = {
    {"menu", {}, {"scene 1"}},
    {"garage", {"scene 1"}, {"call MainMenu.OpenGarage"}},
    {"quiz", {"scene 1"}, {"call MainMenu.drivingmode"}, -1, 240},  // past its loading bar (2 s) into the quiz
    {"easy1", {"scene 1", "set MainMenu.LevelNo 1"}, {"scene 2"}, 2},
    {"arcade20", {"scene 1", "set MainMenu.LevelNo 20"}, {"scene 5"}, 5},
};

void BM_SceneSwitch(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  const Switch& sw = kSwitches[st.range(0)];
  Session& s = S();
  std::string out, e;
  auto run = [&](const std::vector<const char*>& lines) {
    for (const char* line : lines)
      if (!s.game->console().Run(line, out, e)) return false;
    return true;
  };
  s.win->SetFixedFrameTime(1.0f / 60);
  double worst = 0, total = 0;
  int worstAt = -1, frames = 0;
  for (auto _ : st) {
    if (!run(sw.before)) break;
    if (sw.ahead >= 0) s.game->world().ReadAheadScene(sw.ahead);
    for (int i = 0; i < 60; ++i) s.win->Frame();  // settled
    if (!run(sw.lines)) break;
    for (int i = 0; i < sw.frames; ++i, ++frames) {
      auto t0 = std::chrono::steady_clock::now();
      s.win->Frame();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total += ms;
      if (ms > worst) worst = ms, worstAt = i;
    }
  }
  s.win->SetFixedFrameTime(0);
  if (!e.empty()) {
    st.SkipWithError(e.c_str());
    return;
  }
  st.SetLabel(sw.name);
  st.counters["worst_ms"] = worst;
  st.counters["worst_frame"] = worstAt;
  st.counters["mean_ms"] = frames ? total / frames : 0;
}

// The world's frame alone (physics, behaviours), as the console's `step` runs it.
void BM_WorldFrameOnly(benchmark::State& st) {
  if (!Open()) {
    st.SkipWithError(S().error.c_str());
    return;
  }
  std::string out, err;
  S().win->SetDrawing(false);  // the window draws every world frame otherwise
  for (auto _ : st) S().game->console().Run("step", out, err);
  S().win->SetDrawing(true);
}

BENCHMARK(BM_GameplayOverFloor)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WorldFrameOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ScaledLevel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SceneSwitch)->DenseRange(0, 4)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelDraws)->DenseRange(0, 6)->Iterations(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WidgetLayer)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_CrowdedOverFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Close the window before the X server goes.
  S().win.reset();
  S().game.reset();
  if (!S().save.empty()) std::filesystem::remove_all(S().save);
  S().xvfb.reset();
  return 0;
}
