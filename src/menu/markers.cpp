/*
 * Turns stored progress and the menu's level numbers into scene objects being active or not.
 * LevelColors and LevelColors_F reach their markers through a table of member pointers, which also
 * supplies the fields they describe to the engine. The array grids share one bounded loop, and the
 * level-indexed markers compare list positions with a number read through their rule. The grids
 * hide markers and do not show them again, so a marker has to start out active in the scene.
 */
#include "menu/markers.h"

#include <string>

#include "progress/keys.h"

void HideDoneMarkers(eng::PrefStore& prefs, const char* prefix, int count, eng::ObjRef* markers, size_t size) {
  // A list shorter than count ends the loop early, and an unset entry is skipped.
  for (int n = 1; n <= count && static_cast<size_t>(n) <= size; ++n)
    if (prefs.GetInt(progress::LevelKey(prefix, n)) == 1)
      if (auto* m = markers[n - 1].get()) m->SetActive(false);
}

// Entry n - 1 must be Green n: HideDone and DescribeGreens both turn a level number into a field
// by position here.
const std::array<eng::ObjRef GreenFields::*, 30> GreenFields::kGreens = {
    &GreenFields::Green1,  &GreenFields::Green2,  &GreenFields::Green3,  &GreenFields::Green4,  &GreenFields::Green5,
    &GreenFields::Green6,  &GreenFields::Green7,  &GreenFields::Green8,  &GreenFields::Green9,  &GreenFields::Green10,
    &GreenFields::Green11, &GreenFields::Green12, &GreenFields::Green13, &GreenFields::Green14, &GreenFields::Green15,
    &GreenFields::Green16, &GreenFields::Green17, &GreenFields::Green18, &GreenFields::Green19, &GreenFields::Green20,
    &GreenFields::Green21, &GreenFields::Green22, &GreenFields::Green23, &GreenFields::Green24, &GreenFields::Green25,
    &GreenFields::Green26, &GreenFields::Green27, &GreenFields::Green28, &GreenFields::Green29, &GreenFields::Green30};

// There is no bound on count besides the table, so it must not exceed 30.
void GreenFields::HideDone(const char* prefix, int count) {
  for (int n = 1; n <= count; ++n)
    if (prefs().GetInt(progress::LevelKey(prefix, n)) == 1)
      if (auto* m = (this->*kGreens[static_cast<size_t>(n - 1)]).get()) m->SetActive(false);
}

template <class T>
void GreenFields::DescribeGreens(eng::TypeBuilder<T>& t, int count) {
  // The cast turns a pointer to a GreenFields member into one of T, the type this builder
  // describes.
  for (int n = 1; n <= count; ++n)
    t.Field("Green" + std::to_string(n), static_cast<eng::ObjRef T::*>(kGreens[static_cast<size_t>(n - 1)]));
}

void LevelColors::OnEnable() { HideDone("lvl", 19); }
void LevelColors_F::Update() { HideDone("Fun_lvl", 30); }

template <const ArrayMarkerRule& R>
void ArrayMarkers<R>::Start() {
  HideDoneMarkers(prefs(), R.prefix, R.count, markers.data(), markers.size());
}

template <const IndexedMarkerRule& R>
void IndexedMarker<R>::Start() {
  // The number is read once, at start. With n = 3, levels[2] is shown; with 0 or a number past the
  // list nothing matches, and an exclusive rule then hides the whole list.
  int32_t n = *R.level;
  for (size_t i = 0; i < levels.size(); ++i) {
    auto* o = levels[i].get();
    if (!o) continue;
    if (static_cast<int32_t>(i) + 1 == n) o->SetActive(true);
    else if (R.exclusive) o->SetActive(false);
  }
}

void LevelColors::Describe(eng::TypeBuilder<LevelColors>& t) { DescribeGreens(t, 19); }
void LevelColors_F::Describe(eng::TypeBuilder<LevelColors_F>& t) { DescribeGreens(t, 30); }

void RegisterMarkers(eng::Registry& r) {
  r.Register<LevelColors>("LevelColors");
  r.Register<LevelColors_F>("LevelColors_F");
  r.Register<Arcadelevelcolor>("Arcadelevelcolor");
  r.Register<Crislevelcolor>("Crislevelcolor");
  r.Register<Drift_Levels>("Drift_Levels");
  r.Register<MultiPlayer_Levels>("MultiPlayer_Levels");
  r.Register<Levelcompleteanalytics>("Levelcompleteanalytics");
  r.Register<EasyPArkingAnalytics>("EasyPArkingAnalytics");
  r.Register<ArcadeCompAnalytics>("ArcadeCompAnalytics");
  r.Register<Crimismodelevelcomp>("Crimismodelevelcomp");
  r.Register<completeanalyticsfun>("completeanalyticsfun");
  r.Register<completeanalyticsmulti>("completeanalyticsmulti");
}
