#include "menu/loaders.h"

#include "ads/ads_manager.h"
#include "progress/keys.h"
#include "progress/modes.h"

namespace {
// The quiz and the drift route share the driving scene.
constexpr int kDrivingScene = 7;
constexpr double kRivalDrawDelay = 5.0;
constexpr double kMoveNextDelay = 1.5;
// While the rival is being found the rival cars flip past as dark shapes, so
// that side of the screen is never empty.
constexpr float kFlipSeconds = 0.3f;
constexpr eng::Color kUnknownCar{0.22f, 0.24f, 0.28f, 1};
constexpr eng::Color kShownCar{1, 1, 1, 1};
}  // namespace

int LoaderTarget(LoaderKind k, int active, eng::PrefStore& prefs) {
  switch (k) {
    case LoaderKind::kSplash: return active + 1;
    case LoaderKind::kLoadingSplash: {
      const int32_t mode = prefs.GetInt(progress::kMode);
      if (mode == progress::kModeQuiz) return kDrivingScene;
      const progress::ModeInfo* m = progress::ModeNumbered(mode);
      if (!m) return -1;
      // Easy's loading panel is in the scene just before its level.
      return m->mode == progress::Mode::Easy ? active + 1 : m->scene;
    }
    case LoaderKind::kDriving: return 7;
    case LoaderKind::kFun:
      switch (prefs.GetInt(progress::kModesel)) {
        case 1: return 3;
        case 2: return 4;
        case 3: return 5;
        default: return -1;
      }
    case LoaderKind::kHard: return 4;
    case LoaderKind::kMultiParking: return active + 5;
  }
  return -1;
}

void ProgressLoader::Update() {
  if (!readAhead_) {
    // The scene's files are parsed while the bar fills, not in the frame that builds it.
    readAhead_ = true;
    world().ReadAheadScene(LoaderTarget(kind_, world().activeScene(), prefs()));
  }
  if (currentamount < 100) {
    currentamount += speed * time().deltaTime;
  } else {
    int target = LoaderTarget(kind_, world().activeScene(), prefs());
    if (target >= 0) {
      // The bar loaders never lead to a drift level: scene 7 from here is the quiz.
      if (target == kDrivingScene) progress::drivingRoute = progress::kRouteQuiz;
      world().LoadScene(target);
    }
  }
  if (auto* bar = loadingbar.get())
    if (auto* img = bar->Get<eng::Image>()) img->fill = currentamount / 100;
}

void LoadingSplash::Start() {
  if (AdsManager::instance) AdsManager::instance->Show_Interstitial();
}

// The saved car number is 1-based; a value outside 1 to 7 hides all seven.
void multi_loading::OnEnable() {
  int car = prefs().GetInt(progress::kCarSelect);
  eng::ObjRef* cars[] = {&Car1, &Car2, &Car3, &Car4, &Car5, &Car6, &Car7};
  for (int i = 0; i < 7; ++i)
    if (auto* o = cars[i]->get()) o->SetActive(car == i + 1);
}

void multi_loading::Start() {
  if (auto* v = vehicles.get()) v->SetActive(false);
  const bool drift = prefs().GetInt(progress::kModesel) == progress::kModeselDrift;
  world().ReadAheadScene(progress::Info(drift ? progress::Mode::Drift : progress::Mode::Multi).scene);
  Invoke([this] { Rivalmap(); }, kRivalDrawDelay, "Rivalmap");
}

void multi_loading::ShowSearching(float seconds) {
  if (rivalcars.empty()) return;
  // Each car gets 0.3 seconds: with five cars, 1.0 s gives step 3 and shows index 3, while 1.6 s
  // gives step 5 and wraps to index 0.
  const size_t shown = static_cast<size_t>(seconds / kFlipSeconds) % rivalcars.size();
  for (size_t i = 0; i < rivalcars.size(); ++i)
    if (auto* o = rivalcars[i].get()) {
      o->SetActive(i == shown);
      if (auto* img = o->Get<eng::Image>()) img->color = kUnknownCar;
    }
}

// The flipping shapes go; the draw then shows its one car in its own colours.
void multi_loading::EndSearch() {
  // Once this is false Update stops calling ShowSearching, which would otherwise hide or darken
  // the drawn car again.
  searching_ = false;
  for (eng::ObjRef& r : rivalcars)
    if (auto* o = r.get()) {
      o->SetActive(false);
      if (auto* img = o->Get<eng::Image>()) img->color = kShownCar;
    }
}

void multi_loading::Rivalmap() {
  EndSearch();
  if (auto* m = Rival_map.get()) m->SetActive(false);
  int r = RandomRange(1, 6);
  temp = r;
  // The draw is 1-based, so r = 3 lights index 2. If the list is shorter than the draw, no car
  // appears and the stored rival stays as it was, but the move to the next scene still follows.
  if (rivalcars.size() >= static_cast<size_t>(r)) {
    auto i = static_cast<size_t>(r - 1);
    if (auto* o = rivalcars[i].get()) o->SetActive(true);
    if (i < rivalcars_specs.size())
      if (auto* o = rivalcars_specs[i].get()) o->SetActive(true);
    prefs().SetInt(progress::kRivalSelection, r);
  }
  Invoke([this] { movenext(); }, kMoveNextDelay, "movenext");
}

void multi_loading::movenext() {
  if (prefs().GetInt(progress::kModesel) == progress::kModeselDrift) {
    progress::drivingRoute = progress::kRouteDrift;
    world().LoadScene(progress::Info(progress::Mode::Drift).scene);
  } else {
    // The rival scene plays the level picked from this list, not the grid's.
    progress::multiFromList = true;
    world().LoadScene(progress::Info(progress::Mode::Multi).scene);
  }
}

void multi_loading::Update() {
  if (searching_) {
    searched_ += time().unscaledDeltaTime;
    ShowSearching(searched_);
  }
  if (auto* t = MoneyText.get()) t->text = std::to_string(prefs().GetInt(progress::kCash));
}

void multi_loading::Describe(eng::TypeBuilder<multi_loading>& t) {
  t.Field("Car1", &multi_loading::Car1)
      .Field("Car2", &multi_loading::Car2)
      .Field("Car3", &multi_loading::Car3)
      .Field("Car4", &multi_loading::Car4)
      .Field("Car5", &multi_loading::Car5)
      .Field("Car6", &multi_loading::Car6)
      .Field("Car7", &multi_loading::Car7)
      .Field("vehicles", &multi_loading::vehicles)
      .Field("Rival_map", &multi_loading::Rival_map)
      .Field("rivalcars", &multi_loading::rivalcars)
      .Field("rivalcars_specs", &multi_loading::rivalcars_specs)
      .Field("MoneyText", &multi_loading::MoneyText)
      .Field("temp", &multi_loading::temp)
      .Op("Rivalmap", &multi_loading::Rivalmap)
      .Op("movenext", &multi_loading::movenext);
}

void RegisterLoaders(eng::Registry& r) {
  r.Register<splash>("splash");
  r.Register<LoadingSplash>("LoadingSplash");
  r.Register<Driving_Loading>("Driving_Loading");
  r.Register<Fun_Loading>("Fun_Loading");
  r.Register<Hard_Loading>("Hard_Loading");
  r.Register<multiparkingloading>("multiparkingloading");
  r.Register<multi_loading>("multi_loading");
}
