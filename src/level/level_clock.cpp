/*
 * Times one run of a level and keeps its record. Update waits for a Referee and an active player's
 * car, loads the par and best time once, then adds frame time only while driving goes on. The
 * first update that finds the car parked ends the run, stores a record and fills the complete
 * panel. The prepared, started and finished flags only ever go from false to true, so each of
 * those steps happens once per clock.
 */
#include "level/level_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "level/level_controller.h"
#include "platform/ads/local_network.h"
#include "platform/ads/sdk.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/registry.h"
#include "progress/keys.h"

namespace level {

namespace {
constexpr float kMaxPar = 3600;
}  // namespace

std::string FormatTime(double seconds) {
  // Written as a negated test so that NaN, which fails >= too, also becomes 0.
  if (!(seconds >= 0)) seconds = 0;
  // Rounding to tenths before splitting lets the carry reach the minutes: 59.96 gives 600 tenths
  // and "1:00.0", not "0:60.0".
  const long tenths = std::lround(seconds * 10);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return buf;
}

float ParTimeOf(const eng::Object& level) {
  // The field is found by name and read through its printed text, so the component's type need not
  // be known here. A value that is no number, or not between 0 and kMaxPar, is passed over for the
  // next component.
  for (const auto& c : level.components()) {
    const eng::FieldInfo* f = c->type().FindField("parTime");
    if (!f || !f->print) continue;
    const std::string text = f->print(c.get());
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(v) && v > 0 && v < kMaxPar) return v;
  }
  return 0;
}

void LevelInfo::Describe(eng::TypeBuilder<LevelInfo>& t) { t.Field("parTime", &LevelInfo::parTime); }

void LevelClock::Start() {
  current_ = this;
  // The SDK reports the app leaving and regaining the screen on its own thread.
  if (eng::ads::Sdk* sdk = world().services().ads) {
    // The callbacks hold a Ref, not this, because the queued update can come after the clock is
    // gone; get() is checked for that.
    eng::Ref<LevelClock> self = this;
    appState_ = sdk->AppStateChanged.Subscribe([sdk, self](eng::ads::AppState state) {
      sdk->ExecuteInUpdate([self, state] {
        if (LevelClock* c = self.get()) c->background_ = state == eng::ads::AppState::Background;
      });
    });
  }
  if (auto* t = clock.get()) normal_ = t->color;
  if (auto* t = parText.get()) t->text = "";
  ShowClock();
}

void LevelClock::OnDestroy() {
  // One subscription a level would otherwise pile up over a session.
  if (eng::ads::Sdk* sdk = world().services().ads; sdk && appState_) sdk->AppStateChanged.Unsubscribe(appState_);
  appState_ = 0;
}

void LevelClock::Prepare() {
  // Once the level is shown and the car is in play: the level's start may run after this one's.
  const Referee* r = Referee::current.get();
  prepared_ = true;
  if (const eng::Object* lvl = r->ShownLevel()) par = ParTimeOf(*lvl);
  // Stored as whole milliseconds: 83456 is 83.456 seconds, and 0 or less counts as no best yet.
  const int32_t ms = prefs().GetInt(progress::BestTimeKey(r->Info().name, r->LevelNumber()));
  best = ms > 0 ? static_cast<float>(ms) / 1000.0f : 0;
  if (auto* t = parText.get()) t->text = par > 0 ? eng::Fill(N_("PAR %s"), {FormatTime(par)}) : "";
}

void LevelClock::Update() {
  const Referee* r = Referee::current.get();
  const eng::Object* car = world().FindWithTag("Player");
  const bool inPlay = car && car->activeInHierarchy() && r && r->object().activeInHierarchy();
  if (!prepared_ && inPlay) Prepare();
  if (!started_ && inPlay && r->Driving()) started_ = true;
  // Only driving time counts: not paused, not under a full-screen ad, not while the app is away.
  const eng::ads::Sdk* sdk = world().services().ads;
  const bool adOnScreen = sdk && !sdk->network().PauseReason().empty();
  running = started_ && !finished_ && r && r->Driving() && !adOnScreen && !background_;
  if (running) elapsed += time().deltaTime;
  // Driving also ends at a pause or a failure, so Parked decides whether the run is finished.
  if (started_ && !finished_ && r && !r->Driving() && r->Parked()) Finish();
  ShowClock();
}

void LevelClock::Finish() {
  finished_ = true;
  const Referee* r = Referee::current.get();
  const bool record = best <= 0 || elapsed < best;
  if (record)
    prefs().SetInt(progress::BestTimeKey(r->Info().name, r->LevelNumber()),
                   static_cast<int32_t>(std::lround(elapsed * 1000.0f)));
  if (auto* t = timeText.get()) t->text = eng::Fill(N_("TIME %s"), {FormatTime(elapsed)});
  if (auto* t = bestText.get()) t->text = record ? N_("NEW BEST!") : eng::Fill(N_("BEST %s"), {FormatTime(best)});
}

void LevelClock::ShowClock() {
  if (auto* t = clock.get()) {
    t->text = FormatTime(elapsed);
    t->color = par > 0 && elapsed > par ? overPar : normal_;
  }
}

bool LevelClock::Times(double& elapsedSeconds, double& parSeconds) {
  const LevelClock* c = current_.get();
  if (!c || !c->object().activeInHierarchy()) return false;
  elapsedSeconds = c->elapsed;
  parSeconds = c->par;
  return true;
}

void LevelClock::Describe(eng::TypeBuilder<LevelClock>& t) {
  t.Field("clock", &LevelClock::clock)
      .Field("parText", &LevelClock::parText)
      .Field("timeText", &LevelClock::timeText)
      .Field("bestText", &LevelClock::bestText)
      .Field("elapsed", &LevelClock::elapsed)
      .Field("par", &LevelClock::par)
      .Field("best", &LevelClock::best)
      .Field("running", &LevelClock::running)
      .Field("overPar", &LevelClock::overPar);
}

}  // namespace level
