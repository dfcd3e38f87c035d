/*
 * Runs a parking level from start to result, as one template whose six modes differ by their row
 * in kMembers and their progress::Info. Start settles the level number, shows the level's object
 * and brings in the chosen car, at once or after an intro. The static flags dropBool and isFailed
 * then report a park or a failure, and Update answers with Completed, an ad break before it, or
 * the fail panel, while checkcf closes the level to further reports. The buttons change the level
 * number and load a scene, whose Start reads that number again.
 */
#include "level/level_controller.h"

#include <array>
#include <string>

#include "level/completion_view.h"
#include "level/driving_scene.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"
#include "progress/settings.h"
#include "progress/store_pages.h"

namespace level {

namespace {

constexpr double kIntro = 5.0;
constexpr double kCompletionWait = 2.3;
constexpr double kSkipWait = 0.005;
constexpr int32_t kReward = 500;
constexpr int32_t kSkipPrice = 1000;
constexpr int32_t kAdBreakEvery = 5;
constexpr int32_t kCounterSkipsLevel = 19;  // completing it does not open the next
constexpr float kPausedScale = 0.01f;
// Not a scene number: AfterLastLevel tests for it and loads the menu by name instead.
constexpr int32_t kMainMenu = -1;

// The family, one row per mode (in progress::Mode order).
const ControllerMember kMembers[] = {
    {.mirror = nullptr,
     .mirrorIsPick = nullptr,
     .nextScene = 3,
     .nextAdvances = true,
     .lastResetsToOne = true,
     .objects = LevelObjects::Direct,
     .carStart = CarStart::IntroThenCar,
     .startCars = 7,
     .carFields = 7,
     .controlsAndEnv = true,
     .envName = "env",
     .textC = "LevelNo_C",
     .textF = "LevelNo_F",
     .chances = &FlagsOf(progress::Mode::Easy).count,
     .adBreakRule = CameraRule::CarToCamera,
     .completionRule = CameraRule::Car1Only,
     .adBreakHidesButtons = true,
     .marksDone = false,
     .doneKey = "lvl",
     .linkOp = "Gamelinksniper",
     .linkPage = progress::kStorePageA,
     .hasInstance = true,
     .placesPlayers = true},
    {.mirror = nullptr,
     .mirrorIsPick = nullptr,
     .nextScene = 4,
     .nextAdvances = true,
     .lastResetsToOne = true,
     .objects = LevelObjects::Direct,
     .carStart = CarStart::IntroCarFirst,
     .startCars = 7,
     .carFields = 7,
     .controlsAndEnv = true,
     .envName = "env",
     .textC = "LevelNo_C",
     .textF = "LevelNo_F",
     .chances = &FlagsOf(progress::Mode::Fun).count,
     .adBreakRule = CameraRule::CarToCamera,
     .completionRule = CameraRule::Car1Only,
     .adBreakHidesButtons = false,
     .marksDone = false,
     .doneKey = "Fun_lvl",
     .linkOp = "Gamelinksniper",
     .linkPage = progress::kStorePageB,
     .hasInstance = true,
     .placesPlayers = false},
    {.mirror = nullptr,
     .mirrorIsPick = nullptr,
     .nextScene = 5,
     .nextAdvances = true,
     .lastResetsToOne = true,
     .objects = LevelObjects::Copy,
     .carStart = CarStart::AtOnce,
     .startCars = 1,
     .carFields = 7,
     .controlsAndEnv = true,
     .envName = "env",
     .textC = "LevelNo_C",
     .textF = "LevelNo_F",
     .chances = &FlagsOf(progress::Mode::Crismis).count,
     .adBreakRule = CameraRule::Car1Only,
     .completionRule = CameraRule::Car1Only,
     .adBreakHidesButtons = false,
     .marksDone = false,
     .doneKey = "Cris_lvl",
     .linkOp = "Ad1",
     .linkPage = progress::kStorePageA,
     .hasInstance = true,
     .placesPlayers = false},
    {.mirror = nullptr,
     .mirrorIsPick = nullptr,
     .nextScene = 6,
     .nextAdvances = true,
     .lastResetsToOne = true,
     .objects = LevelObjects::Copy,
     .carStart = CarStart::AtOnce,
     .startCars = 7,
     .carFields = 7,
     .controlsAndEnv = true,
     .envName = "env",
     .textC = "LevelNo_C",
     .textF = "LevelNo_F",
     .chances = &FlagsOf(progress::Mode::Arcade).count,
     .adBreakRule = CameraRule::CarToCamera,
     .completionRule = CameraRule::Car1Only,
     .adBreakHidesButtons = false,
     .marksDone = false,
     .doneKey = "Arcade_lvl",
     .linkOp = "Gamelinksniper",
     .linkPage = progress::kStorePageB,
     .hasInstance = true,
     .placesPlayers = false},
    // Rival parking plays one number for everything; the multiplayer list's
    // pick is copied in at level start and both are kept equal from then on.
    {.mirror = &progress::Multi_levelno,
     .mirrorIsPick = &progress::multiFromList,
     .nextScene = 7,
     .nextAdvances = true,
     .lastResetsToOne = false,
     .objects = LevelObjects::Direct,
     .carStart = CarStart::AtOnce,
     .startCars = 1,
     .carFields = 7,
     .controlsAndEnv = true,
     .envName = "Env",
     .textC = "Multi_levelno_C",
     .textF = "Multi_levelno_F",
     .chances = &FlagsOf(progress::Mode::Multi).count,
     .adBreakRule = CameraRule::CarToCamera,
     .completionRule = CameraRule::Car1Only,
     .adBreakHidesButtons = true,
     .marksDone = false,
     .doneKey = nullptr,
     .linkOp = "Gamelinksniper",
     .linkPage = progress::kStorePageA,
     .hasInstance = true,
     .placesPlayers = false},
    // Drift shows the chances its own car spends.
    {.mirror = nullptr,
     .mirrorIsPick = nullptr,
     .nextScene = kMainMenu,
     .nextAdvances = false,
     .lastResetsToOne = false,
     .objects = LevelObjects::Numbered,
     .carStart = CarStart::AtOnce,
     .startCars = 4,
     .carFields = 4,
     .controlsAndEnv = false,
     .envName = nullptr,
     .textC = "drift_levelno_C",
     .textF = "drift_levelno_F",
     .chances = &FlagsOf(progress::Mode::Drift).count,
     .adBreakRule = CameraRule::OwnCamera,
     .completionRule = CameraRule::OwnCamera,
     .adBreakHidesButtons = true,
     .marksDone = true,
     .doneKey = nullptr,
     .linkOp = nullptr,
     .linkPage = nullptr,
     .hasInstance = false,
     .placesPlayers = false},
};

// The tables below turn a number into a field of the controller through member pointers. Cars,
// cameras and levels count from 1 and the arrays from 0, so each lookup subtracts 1 after its
// range check.
template <progress::Mode K>
using CarPtr = eng::ObjRef LevelController<K>::*;

template <progress::Mode K>
constexpr std::array<CarPtr<K>, 7> kCars = {&LevelController<K>::Car1, &LevelController<K>::Car2,
                                            &LevelController<K>::Car3, &LevelController<K>::Car4,
                                            &LevelController<K>::Car5, &LevelController<K>::Car6,
                                            &LevelController<K>::Car7};
template <progress::Mode K>
constexpr std::array<CarPtr<K>, 7> kPlayers = {&LevelController<K>::player1, &LevelController<K>::player2,
                                               &LevelController<K>::player3, &LevelController<K>::player4,
                                               &LevelController<K>::player5, &LevelController<K>::player6,
                                               &LevelController<K>::player7};
template <progress::Mode K>
constexpr std::array<CarPtr<K>, 4> kCams = {&LevelController<K>::CompCam1, &LevelController<K>::CompCam2,
                                            &LevelController<K>::CompCam3, &LevelController<K>::CompCam4};
template <progress::Mode K>
constexpr std::array<CarPtr<K>, 20> kLvls = {
    &LevelController<K>::lvl1,  &LevelController<K>::lvl2,  &LevelController<K>::lvl3,  &LevelController<K>::lvl4,
    &LevelController<K>::lvl5,  &LevelController<K>::lvl6,  &LevelController<K>::lvl7,  &LevelController<K>::lvl8,
    &LevelController<K>::lvl9,  &LevelController<K>::lvl10, &LevelController<K>::lvl11, &LevelController<K>::lvl12,
    &LevelController<K>::lvl13, &LevelController<K>::lvl14, &LevelController<K>::lvl15, &LevelController<K>::lvl16,
    &LevelController<K>::lvl17, &LevelController<K>::lvl18, &LevelController<K>::lvl19, &LevelController<K>::lvl20};

// An empty reference is skipped, so a scene may leave out a panel, button or sound that its mode
// has no use for.
void Show(const eng::ObjRef& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

void Write(const eng::Ref<eng::Text>& t, int32_t v) {
  if (auto* p = t.get()) p->text = std::to_string(v);
}

// The completion camera of car `car` under `rule`, 1..4, or 0 for none.
int CameraOf(CameraRule rule, int32_t car, int32_t cars) {
  // Under CarToCamera cars 4 to 7 share the fourth camera: car 2 gets 2, car 6 gets 4. Car1Only
  // gives car 3 no camera at all, and OwnCamera gives it 3 as long as the mode has that many cars.
  // A choice outside the range, such as 0, gets none under each rule.
  switch (rule) {
    case CameraRule::CarToCamera: return car >= 1 && car <= 7 ? (car <= 3 ? car : 4) : 0;
    case CameraRule::Car1Only: return car == 1 ? 1 : 0;
    case CameraRule::OwnCamera: return car >= 1 && car <= cars && car <= 4 ? car : 0;
  }
  return 0;
}

}  // namespace

// The mode's enum value is the row index, so a new mode's row must stand at the same place in the
// table as in progress::Mode.
const ControllerMember& ControllerMemberOf(progress::Mode k) { return kMembers[static_cast<int>(k)]; }

template <progress::Mode K>
bool LevelController<K>::Driving() const {
  // checkcf is set in Start, before the intro has ended, so this is already true while the
  // cutscene plays. A caller that needs the car on the road must also check that the car is
  // active, as LevelClock does.
  const eng::Object* paused = pausePanel.get();
  return checkcf && !(paused && paused->activeInHierarchy());
}

template <progress::Mode K>
bool LevelController<K>::FailShown() const {
  const eng::Object* panel = failPanel.get();
  return panel && panel->activeInHierarchy();
}

template <progress::Mode K>
eng::ObjRef* LevelController<K>::CarField(int k) {
  // Gives the field itself, which may still be an empty reference, or null when the mode has no
  // such car: car 5 is null in Drift, which has four.
  if (k < 1 || k > member().carFields) return nullptr;
  return &(this->*kCars<K>[static_cast<size_t>(k - 1)]);
}

template <progress::Mode K>
eng::ObjRef* LevelController<K>::PlacedField(int k) {
  // Easy keeps its placed objects in player1 to player7, apart from the cars; in the other modes
  // the car is the placed object.
  if (!member().placesPlayers) return CarField(k);
  if (k < 1 || k > 7) return nullptr;
  return &(this->*kPlayers<K>[static_cast<size_t>(k - 1)]);
}

template <progress::Mode K>
void LevelController<K>::SetLevel(int32_t n) {
  *progress::Info(K).levelNo = n;
  // Level changes go through here so that Multi's second number cannot drift away from the first.
  if (member().mirror) *member().mirror = n;
}

template <progress::Mode K>
bool LevelController<K>::SoundOn() {
  // The stored value is inverted: 0 means sound on, anything else off.
  return prefs().GetInt(progress::kSound) == 0;
}

template <progress::Mode K>
void LevelController<K>::Click() {
  if (SoundOn())
    if (auto* s = BtnSound.get()) s->Play();
}

// ---- level start ------------------------------------------------------------

template <progress::Mode K>
void LevelController<K>::Start() {
  const ControllerMember& m = member();
  // The list's pick is taken once. Clearing the flag makes the next Start, after a replay or a
  // move to the next level, go by the mode's own number.
  if (m.mirrorIsPick && *m.mirrorIsPick) {
    *progress::Info(K).levelNo = *m.mirror;
    *m.mirrorIsPick = false;
  }
  // A number outside the level list (a scene started on its own, a stray
  // value) plays level 1, and says so on every text.
  if (Level() < 1 || Level() > progress::Info(K).levels) SetLevel(1);
  // Looks like a no-op, but it copies the number into the mirror when no pick was taken above.
  SetLevel(Level());

  if (m.controlsAndEnv) {
    if (auto* c = vhcCanvas.get())
      if (auto* mc = c->Get<eng::MobileControls>())
        mc->SelectScheme(progress::Read(prefs(), world().services().settings, progress::Setting::ControlScheme));
    Show(env, true);
  }
  // Must come before the intro below, which moves its rig onto the object stored in shown_.
  ShowLevelObject(Level());
  // These two flags are static and outlive the scene. Left set from the last level, dropBool would
  // complete the new one in its first Update, before the car has moved.
  dropBool = false;
  isFailed = false;
  checkcf = true;
  check = false;
  if (m.hasInstance) instance = this;
  current = this;
  if (m.carStart == CarStart::AtOnce) {
    ActivateChosenCar();
  } else {
    // The intro modes leave the car out for now; False_camera brings it in after kIntro seconds.
    // With no level object shown, the rig stays where the scene put it.
    activecameras = world().FindWithTag("cutscene");
    if (eng::Object* rig = activecameras.get(); rig && shown_.get()) level::PlaceIntroAt(*rig, *shown_.get());
    Invoke([this] { False_camera(); }, kIntro, "False_camera");
  }
}

template <progress::Mode K>
void LevelController<K>::ShowLevelObject(int32_t n) {
  const ControllerMember& m = member();
  eng::Object* lvl = nullptr;
  // The two layouts count differently: level 3 is the field lvl3, the third of its table, but
  // Levels[3], the fourth entry of the list. Start allows no number below 1, so it does not ask
  // for Levels[0].
  if (m.objects == LevelObjects::Numbered) {
    if (n >= 1 && n <= 20) lvl = (this->*kLvls<K>[static_cast<size_t>(n - 1)]).get();
  } else if (n >= 0 && static_cast<size_t>(n) < Levels.size()) {
    lvl = Levels[static_cast<size_t>(n)].get();
  }
  if (!lvl) return;  // not built for this level
  // The copy is what gets shown and stored in shown_; the source object keeps the state the scene
  // gave it.
  if (m.objects == LevelObjects::Copy) lvl = &world().Instantiate(*lvl, lvl->parent());
  lvl->SetActive(true);
  shown_ = lvl;
}

template <progress::Mode K>
void LevelController<K>::ActivateChosenCar() {
  int32_t car = prefs().GetInt(progress::kCarSelect);
  // Checked against startCars, not carFields: where startCars is 1, a choice of 4 activates
  // nothing here even though the mode has a Car4 field.
  if (car < 1 || car > member().startCars) return;
  if (auto* c = CarField(car)) Show(*c, true);
}

template <progress::Mode K>
void LevelController<K>::False_camera() {
  // Both orders end with the car on and the cutscene off. IntroCarFirst has the car active before
  // the cutscene goes, the other has the cutscene gone before the car appears.
  if (member().carStart == CarStart::IntroCarFirst) {
    ActivateChosenCar();
    Show(activecameras, false);
  } else {
    Show(activecameras, false);
    ActivateChosenCar();
  }
}

// ---- the watch ----------------------------------------------------------------

template <progress::Mode K>
void LevelController<K>::Update() {
  const ControllerMember& m = member();
  const int32_t n = Level();
  Write(LevelNo_C, n);
  Write(LevelNo_F, n);
  Write(LevelCurrent, n);
  Write(LevelNext, progress::SaturatingAdd(n, 1));
  // The car's handler sets the chances when the car starts; until the intro
  // ends, show the 3 it will set, not what the last level left.
  const eng::Object* intro = activecameras.get();
  Write(chance, intro && intro->activeInHierarchy() ? 3 : *m.chances);

  // A park is looked at before a failure, so when both are reported between two updates the park
  // wins. Either branch clears checkcf, and with it down neither can run again until the next
  // Start.
  if (dropBool && checkcf) {
    parked_ = true;
    if (SoundOn())
      if (auto* s = targetpoint.get()) s->Play();
    const int32_t ads = progress::AddSaturated(prefs(), progress::kAdsCount, 1);
    // The count includes this park. With 4 stored it becomes 5: the car is frozen, the popup
    // opens, the count returns to 0, and Completed waits for Offpopup. With 2 stored it becomes 3
    // and Completed starts right away.
    if (ads != kAdBreakEvery) {
      StartSequence(Completed(), "Completed");
    } else {
      FreezeAndShowCamera(m.adBreakRule);
      Show(popup, true);
      prefs().SetInt(progress::kAdsCount, 0);
      if (m.adBreakHidesButtons) Show(vhcButtons, false);
    }
    // During an ad break dropBool stays set until Offpopup starts Completed, so this line is what
    // stops the same park from being counted again on the next update.
    checkcf = false;
  } else if (isFailed && checkcf && !dropBool) {
    checkcf = false;
    isFailed = false;
    Show(vhcButtons, false);
    Show(failPanel, true);
    Show(Sound, false);
  }

  // check is raised at the end of Completed and by a coin skip, so in Drift both mark the level as
  // done. Clearing it writes the mark once for each time it is raised.
  if (m.marksDone && check) {
    if (n >= 1 && n <= 20) prefs().SetInt(progress::MultiplayerLevelKey(n), 1);
    check = false;
  }
}

template <progress::Mode K>
void LevelController<K>::FreezeAndShowCamera(CameraRule rule) {
  const int32_t car = prefs().GetInt(progress::kCarSelect);
  eng::Object* parked = nullptr;
  if (auto* c = CarField(car)) parked = c->get();
  // Every parked car stops, with or without a camera of its own: a car left
  // rolling could touch something after the level is won.
  if (parked && parked->activeInHierarchy())
    if (auto* body = parked->template Get<eng::RigidBody>()) body->SetKinematic(true);
  // With no camera under the rule the view stays as it is. In Easy, car 3 gets camera 3 at an ad
  // break; Completed then asks under Car1Only, finds none, and camera 3 stays on.
  const int cam = CameraOf(rule, car, member().carFields);
  if (!cam) return;
  eng::ObjRef& camera = this->*kCams<K>[static_cast<size_t>(cam - 1)];
  // Framed before it is switched on, so that it does not first show the place it had in the scene.
  if (parked && camera) FrameParkedCar(*camera.get(), *parked);
  Show(camera, true);
}

template <progress::Mode K>
eng::Task LevelController<K>::Completed() {
  const ControllerMember& m = member();
  // Cleared here too because Offpopup starts this sequence without passing through Update, and
  // dropBool is then still set from the park.
  dropBool = false;
  checkcf = false;
  Show(vhcButtons, false);
  FreezeAndShowCamera(m.completionRule);
  if (const char* counter = progress::Info(K).completionKey) {
    // The counter grows by one at most, and only when the level lies beyond it. With 4 stored,
    // replaying level 3 changes nothing, and finishing level 7 gives 5, not 7. Modes with no
    // completionKey keep no counter.
    const int32_t n = Level();
    const int32_t done = prefs().GetInt(counter);
    if (done < n && n != kCounterSkipsLevel) prefs().SetInt(counter, done + 1);
  }
  // The level grid's "new" mark goes once a level is done.
  if (m.doneKey && Level() >= 1 && Level() <= progress::Info(K).levels)
    prefs().SetInt(progress::LevelKey(m.doneKey, Level()), 1);
  progress::AddSaturated(prefs(), progress::kCash, kReward);
  // Progress and cash are stored before this first wait, so leaving the scene while the car is on
  // show loses neither. The text comes after 2.3 seconds and the panel after another 2.3.
  co_await eng::WaitSeconds(kCompletionWait);
  Show(CompleteText, true);
  Show(vhcButtons, false);
  co_await eng::WaitSeconds(kCompletionWait);
  Show(CompleteText, false);
  Show(completePanel, true);
  Show(Sound, false);
  check = true;
}

template <progress::Mode K>
void LevelController<K>::Offpopup() {
  Show(popup, false);
  StartSequence(Completed(), "Completed");
}

// ---- buttons --------------------------------------------------------------------

template <progress::Mode K>
void LevelController<K>::Pause() {
  Click();
  // Driving looks at this panel, so showing it is also what stops the level clock; the time scale
  // alone would only slow the clock down.
  Show(pausePanel, true);
  Show(Controlss, false);
  Show(Sound, false);
  time().timeScale = kPausedScale;
}

template <progress::Mode K>
void LevelController<K>::Resume() {
  Click();
  time().timeScale = 1;
  Show(pausePanel, false);
  Show(Controlss, true);
  Show(Sound, true);
}

template <progress::Mode K>
void LevelController<K>::Replay() {
  Click();
  time().timeScale = 1;
  // The level number lives outside the scene, so the reloaded scene's Start finds the same level
  // again.
  world().LoadScene(world().activeScene());
  Show(Sound, true);
}

template <progress::Mode K>
void LevelController<K>::Home() {
  Click();
  world().LoadScene("MainMenu");
}

template <progress::Mode K>
void LevelController<K>::Next() {
  Click();
  time().timeScale = 1;
  // Drift has nextAdvances off, so there each press goes straight to AfterLastLevel and on to the
  // main menu, whatever the level.
  if (member().nextAdvances && Level() < progress::Info(K).levels) {
    SetLevel(Level() + 1);
    world().LoadScene(world().activeScene());
  } else {
    AfterLastLevel();
  }
  Show(Sound, true);
}

template <progress::Mode K>
void LevelController<K>::AfterLastLevel() {
  const ControllerMember& m = member();
  // The finished mode begins again at level 1 on its next visit. Multi and Drift keep their last
  // number.
  if (m.lastResetsToOne) SetLevel(1);
  if (m.nextScene == kMainMenu) {
    world().LoadScene("MainMenu");
    return;
  }
  // Scene 7 after the rival list is the road-sign quiz, whatever the last
  // drift visit left in the scene's switch.
  if (m.nextScene == 7) progress::drivingRoute = progress::kRouteQuiz;
  world().LoadScene(m.nextScene);
}

template <progress::Mode K>
void LevelController<K>::SkipLevelWithCoins() {
  Click();
  // Exactly 1000 is enough and leaves 0; with 999 the press only clicks.
  if (prefs().GetInt(progress::kCash) < kSkipPrice) return;
  check = true;
  // The sequence waits before it changes the level or loads a scene, so the price below is taken
  // first, while this level is still the current one. Without that wait the load could come before
  // the payment.
  StartSequence(SkipLevels(), "SkipLevels");
  prefs().SetInt(progress::kCash, prefs().GetInt(progress::kCash) - kSkipPrice);
}

template <progress::Mode K>
eng::Task LevelController<K>::SkipLevels() {
  co_await eng::WaitSeconds(kSkipWait);
  check = true;
  // Skipping the last level moves on as Next does there, never past the list.
  if (Level() >= progress::Info(K).levels) {
    AfterLastLevel();
    co_return;
  }
  SetLevel(Level() + 1);
  world().LoadScene(world().activeScene());
}

template <progress::Mode K>
void LevelController<K>::MusicOn() {
  // Stores the value SoundOn reads as off and hides Gameplaysound, so despite its name this
  // silences the game; MusicOff does the reverse. Scenes bind to the names, so go by the stored
  // value when changing either.
  prefs().SetInt(progress::kSound, 1);
  Show(MusicOnTick, true);
  Show(MusicOfTick, false);
  Show(Gameplaysound, false);
}

template <progress::Mode K>
void LevelController<K>::MusicOff() {
  Show(Gameplaysound, true);
  prefs().SetInt(progress::kSound, 0);
  Show(MusicOnTick, false);
  Show(MusicOfTick, true);
}

template <progress::Mode K>
void LevelController<K>::StoreLink() {
  if (member().linkPage) progress::OpenStorePage(world().services(), member().linkPage);
}

// ---- registry -----------------------------------------------------------------

template <progress::Mode K>
void LevelController<K>::Describe(eng::TypeBuilder<LevelController>& t) {
  using C = LevelController;
  // The names registered here are the ones scene data binds to, and they vary by mode: the same
  // LevelNo_C member is "drift_levelno_C" in Drift and "Multi_levelno_C" in Multi. Fields a mode
  // does not use are left out, so Drift offers lvl1 to lvl20 and no Levels.
  const ControllerMember& m = ControllerMemberOf(K);
  if (m.controlsAndEnv) t.Field("vhcCanvas", &C::vhcCanvas);
  t.Field("Gameplaysound", &C::Gameplaysound)
      .Field("MusicOnTick", &C::MusicOnTick)
      .Field("MusicOfTick", &C::MusicOfTick)
      .Field("targetpoint", &C::targetpoint)
      .Field("BtnSound", &C::BtnSound)
      .Static("dropBool", &C::dropBool)
      .Field("checkcf", &C::checkcf)
      .Field("check", &C::check)
      .Field("chance", &C::chance)
      .Field(m.textF, &C::LevelNo_F)
      .Field(m.textC, &C::LevelNo_C)
      .Field("LevelNext", &C::LevelNext)
      .Field("LevelCurrent", &C::LevelCurrent)
      .Static("isFailed", &C::isFailed)
      .Field("failPanel", &C::failPanel)
      .Field("pausePanel", &C::pausePanel)
      .Field("completePanel", &C::completePanel)
      .Field("vhcButtons", &C::vhcButtons)
      .Field("Controlss", &C::Controlss)
      .Field("popup", &C::popup)
      .Field("Sound", &C::Sound)
      .Field("CompleteText", &C::CompleteText);
  for (size_t i = 0; i < kCams<K>.size(); ++i) t.Field("CompCam" + std::to_string(i + 1), kCams<K>[i]);
  if (m.carStart != CarStart::AtOnce) t.Field("activecameras", &C::activecameras);
  if (m.objects == LevelObjects::Numbered) {
    for (size_t i = 0; i < kLvls<K>.size(); ++i) t.Field("lvl" + std::to_string(i + 1), kLvls<K>[i]);
  } else {
    t.Field("Levels", &C::Levels);
  }
  for (int i = 0; i < m.carFields; ++i) t.Field("Car" + std::to_string(i + 1), kCars<K>[static_cast<size_t>(i)]);
  if (m.placesPlayers)
    for (size_t i = 0; i < kPlayers<K>.size(); ++i) t.Field("player" + std::to_string(i + 1), kPlayers<K>[i]);
  if (m.envName) t.Field(m.envName, &C::env);
  if (m.hasInstance) t.Static("instance", &C::instance);
  if (m.mirrorIsPick) t.Static("fromList", &progress::multiFromList);

  if (m.carStart != CarStart::AtOnce) t.Op("False_camera", &C::False_camera);
  t.Sequence("Completed", &C::Completed)
      .Op("Offpopup", &C::Offpopup)
      .Op("Pause", &C::Pause)
      .Op("Resume", &C::Resume)
      .Op("Replay", &C::Replay)
      .Op("Home", &C::Home)
      .Op("Next", &C::Next)
      .Op("SkipLevelWithCoins", &C::SkipLevelWithCoins)
      .Sequence("SkipLevels", &C::SkipLevels)
      .Op("MusicOn", &C::MusicOn)
      .Op("MusicOff", &C::MusicOff);
  // One method under a name that depends on the mode: "Ad1" in Crismis, "Gamelinksniper" in the
  // others that have a link. Drift has neither a name nor a page.
  if (m.linkOp) t.Op(m.linkOp, &C::StoreLink);
}

// The member functions are defined in this .cpp, so each mode must be instantiated here; a mode
// without its line would compile elsewhere and then fail to link.
template class LevelController<progress::Mode::Easy>;
template class LevelController<progress::Mode::Fun>;
template class LevelController<progress::Mode::Crismis>;
template class LevelController<progress::Mode::Arcade>;
template class LevelController<progress::Mode::Multi>;
template class LevelController<progress::Mode::Drift>;

}  // namespace level
