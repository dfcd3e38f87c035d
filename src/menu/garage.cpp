// The garage: browsing and buying cars, previewing and buying paint and rims.
#include <algorithm>

#include "car/player_car.h"
#include "menu/garage_camera.h"
#include "menu/main_menu.h"
#include "progress/keys.h"

namespace {
// One count serves paints and rims alike, for the swatches as well as the stored choices.
constexpr int kFinishes = 7;
constexpr int kFinishPrice = 1000;

// Bounds-checked access: null for a negative or too large index, so short or unfilled lists are
// simply skipped by the callers. The pointer goes into the vector and is good only until that is
// resized.
template <class V>
auto* At(V& v, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}
void Show(eng::ObjRef& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}
void HideFirstChild(eng::Object* o) {
  if (o)
    if (auto* c = o->child(0)) c->SetActive(false);
}
}  // namespace

// Paint and rims work alike; this says where each keeps its parts.
struct MainMenu::Finish {
  // Key of the lock for one finish on one car: any value but 0 means it is still to be bought.
  std::string (*lockKey)(int car, int index);
  // Key of the car's chosen finish, stored as index + 1 so that 0 can mean none chosen.
  std::string (*chosenKey)(int car);
  // Pointers to members rather than to data: the tables hold no menu state and are applied to a
  // menu with this->*.
  std::vector<eng::Ref<eng::Material>> MainMenu::*mats;
  std::vector<eng::ObjRef> MainMenu::*buyBtns;
  std::vector<eng::Ref<eng::Button>> MainMenu::*btns;
  // The locked finish tried on last, which RestoreFinish checks to see whether a trial must be
  // undone.
  int32_t MainMenu::*lastLocked;
  std::vector<int32_t> MainMenu::*chosen;
  bool paint;
};

namespace {
const MainMenu::Finish& Paint();
const MainMenu::Finish& Rims();
}  // namespace

namespace {
// Every link from the list slot to the renderer may be absent; the result is then null.
eng::MeshRenderer* GarageCarRenderer(MainMenu& m, int32_t car) {
  auto* r = At(m._carsselection, car);
  CarsSelection* rec = r ? r->get() : nullptr;
  eng::Object* o = rec ? rec->cars.get() : nullptr;
  return o ? o->Get<eng::MeshRenderer>() : nullptr;
}

// Fills the four stat bars of one car by rating each value against the same stat of the whole
// range. The order speed, acceleration, steering, braking must agree between all, mine and kRows,
// because one index walks them together.
void ShowStats(CarsSelection& sel, const car::CarRange& range, const car::CarRecord& rec) {
  eng::Object* spec = sel.spec.get();
  if (!spec) return;
  std::vector<float> all[4];
  for (int n = 1; n <= car::kCars; ++n)
    if (const car::CarRecord* r = range.Record(n)) {
      car::CarStats s = car::StatsOf(*r);
      all[0].push_back(s.topSpeed);
      all[1].push_back(s.acceleration);
      all[2].push_back(s.steering);
      all[3].push_back(s.braking);
    }
  const car::CarStats s = car::StatsOf(rec);
  const float mine[4] = {s.topSpeed, s.acceleration, s.steering, s.braking};
  static constexpr const char* kRows[4] = {"Speed", "Acceleration", "Steering", "Braking"};
  for (int i = 0; i < 4; ++i) {
    eng::Object* row = spec->FindChild(kRows[i]);
    eng::Object* track = row ? row->FindChild("Track") : nullptr;
    eng::Object* bar = track ? track->FindChild("Bar") : nullptr;
    // Bars are counted in fifths of the track: a result of 3 fills 0.6 of it.
    if (auto* img = bar ? bar->Get<eng::Image>() : nullptr)
      img->fill = static_cast<float>(car::Bars(mine[i], all[i])) / 5.0f;
  }
}

void DressGarageCars(MainMenu& m) {
  const car::CarRange* range = car::FindRange(m.world());
  if (!range) return;
  for (int c = 0; c < static_cast<int>(m._carsselection.size()) && c < car::kCars; ++c) {
    // Records count cars from 1, the menu's lists from 0.
    const car::CarRecord* rec = range->Record(c + 1);
    CarsSelection* sel = m._carsselection[static_cast<size_t>(c)].get();
    if (!rec || !sel) continue;
    sel->name = rec->name;
    ShowStats(*sel, *range, *rec);
    eng::MeshRenderer* mr = GarageCarRenderer(m, c);
    if (!mr) continue;
    const int32_t rim = c < static_cast<int>(m.carPreviousSelectedRimIndex.size())
                            ? m.carPreviousSelectedRimIndex[static_cast<size_t>(c)]
                            : 0;
    // The car stands on the turntable: its box's floor stays where it was.
    eng::Object& o = mr->object();
    const eng::Vec3 p = o.localPosition();
    // Half the height difference moves the centre so that the floor stays put: from 1.4 to 1.6 the
    // car rises 0.1. This needs the old size, so it must come before the next assignment.
    o.SetLocalPosition({p.x, p.y + (rec->height - mr->size.y) / 2, p.z});
    mr->size = {rec->width, rec->height, rec->length};
    if (car::SetModel(*mr, car::ModelFile(*rec), car::RimFile(rim))) {
      // The model brings its own wheels; the renderer adds them only to a car
      // with no drawing children. A copy: destroying edits the list.
      const std::vector<eng::Object*> shapes = o.children();
      for (eng::Object* w : shapes)
        if (w->Get<eng::MeshRenderer>()) m.world().Destroy(*w);
    }
  }
}

}  // namespace

// Changes only how the car looks and stores nothing, which lets Preview use it for finishes not
// yet bought. The rim model is fitted before the material is looked up, so a car without a
// material still gets its rims.
void MainMenu::ApplyFinish(const Finish& f, int32_t car, int32_t index) {
  // A car model on the turntable wears its rims as models too.
  if (!f.paint && index >= 0 && index < kFinishes)
    if (auto* mr = GarageCarRenderer(*this, car)) car::SetRim(*mr, car::RimFile(index));
  auto* ref = At(this->*f.mats, car);
  eng::Material* m = ref ? ref->get() : nullptr;
  if (!m) return;
  if (f.paint) {
    if (auto* c = At(colorsArray, index)) m->color = *c;
  } else if (auto* tex = At(m_MainTextures, index)) {
    m->SetTexture("_MainTex", *tex);
  }
}

// Puts a finish on the current car. A locked one is only tried on: its buy button appears and the
// chosen finish stays recorded. An unlocked one becomes the choice at once and is saved, index 3
// as 4.
void MainMenu::Preview(const Finish& f, int32_t index) {
  log().Write("ActiveCarIndex : " + std::to_string(counter));
  ApplyFinish(f, counter, index);
  // Hiding them all first leaves at most the button of the finish being tried.
  for (auto& b : this->*f.buyBtns) Show(b, false);
  // The tick on the palette button that is on the car now.
  auto& btns = this->*f.btns;
  for (size_t i = 0; i < btns.size(); ++i)
    if (auto* b = btns[i].get())
      if (auto* mark = b->object().child(0)) mark->SetActive(static_cast<int32_t>(i) == index);
  if (prefs().GetInt(f.lockKey(counter, index)) != 0) {
    this->*f.lastLocked = index;
    if (auto* b = At(this->*f.buyBtns, index)) Show(*b, true);
  } else if (auto* c = At(this->*f.chosen, counter)) {
    *c = index;
    prefs().SetInt(f.chosenKey(counter), index + 1);
  }
}

void MainMenu::Unlock(const Finish& f, int32_t index) {
  // Finishes are sold for cars the player owns only.
  if (!CarOwned(counter) || !progress::Spend(prefs(), kFinishPrice)) return;
  // The lock has to be cleared before Preview runs, so that Preview takes the unlocked path and
  // saves the finish as chosen.
  prefs().SetInt(f.lockKey(counter, index), 0);
  SetAllLocks();
  Preview(f, index);
}

// Puts the chosen finish back after a locked one was tried on. A lock of 0 at lastLocked means
// that finish is open on this car, and the car is left as it is.
void MainMenu::RestoreFinish(const Finish& f) {
  if (prefs().GetInt(f.lockKey(counter, this->*f.lastLocked)) == 0) return;
  if (auto* c = At(this->*f.chosen, counter)) ApplyFinish(f, counter, *c);
}

void MainMenu::NewSetColor(int32_t index) { Preview(Paint(), index); }
void MainMenu::NewSetRim(int32_t index) { Preview(Rims(), index); }
void MainMenu::UnlockCarColor(int32_t index) { Unlock(Paint(), index); }
void MainMenu::UnlockCarRim(int32_t index) { Unlock(Rims(), index); }

void MainMenu::ClearMarks() {
  for (int i = 0; i < kFinishes; ++i) {
    if (auto* b = At(colorBtns, i); b && b->get()) HideFirstChild(&(*b)->object());
    if (auto* b = At(rimBtns, i); b && b->get()) HideFirstChild(&(*b)->object());
  }
}

// Works on the car that counter names, so callers that change cars must run it before counter
// moves.
void MainMenu::RestoreChosenFinish() {
  RestoreFinish(Paint());
  RestoreFinish(Rims());
}

void MainMenu::SetAllLocks() {
  for (int i = 0; i < kFinishes; ++i) {
    if (auto* b = At(ColorPurchaseBtn, i)) HideFirstChild(b->get());
    if (auto* b = At(RimPurchaseBtn, i)) HideFirstChild(b->get());
  }
  // The keys below are built from the car index, so they need one within 0 to 6.
  if (counter < 0 || counter > 6) return;
  // A swatch still to buy wears its price.
  for (const Finish* f : {&Paint(), &Rims()})
    for (int i = 0; i < kFinishes; ++i)
      if (auto* b = At(this->*f->btns, i); b && b->get())
        if (eng::Object* tag = (*b)->object().FindChild("Price"))
          tag->SetActive(prefs().GetInt(f->lockKey(counter, i)) != 0);
  // Ownership keys count from 1: counter 3 reads the key of car 4. The first car needs no entry.
  // Swatches of a car not owned show their prices but cannot be pressed.
  bool open = counter == 0 || prefs().GetInt(progress::CarOwnedKey(counter + 1)) == 1;
  for (auto* row : {&rimBtns, &colorBtns})
    for (int i = 0; i < kFinishes; ++i)
      if (auto* b = At(*row, i); b && b->get()) (*b)->pressable = open;
}

// The first car is always owned; indexes outside 0 to 6 never are.
bool MainMenu::CarOwned(int32_t index) {
  if (index == 0) return true;
  if (index < 1 || index > 6) return false;
  return prefs().GetInt(progress::CarOwnedKey(index + 1)) == 1;
}

void MainMenu::StepCar(int by) {
  // The previous car's buy buttons go with it.
  for (auto* row : {&ColorPurchaseBtn, &RimPurchaseBtn})
    for (auto& b : *row) Show(b, false);
  // An empty list gives 0 here, not -1, which keeps the clamp's upper bound from falling below its
  // lower one. With three cars last is 2, and a step right from 2 stays at 2.
  int last = std::max(0, static_cast<int>(_carsselection.size()) - 1);
  counter = std::clamp(counter + by, 0, std::min(last, 6));
  ShowCurrentCar();
  FrontView();
}

void MainMenu::FrontView() {
  // The car turned so the camera meets it from the front, a little to its side.
  constexpr float kTurntableYaw = 145;
  eng::Object* g = Garage.get();
  if (!g) return;
  if (eng::Object* t = g->FindChild("Turntable")) t->SetLocalRotation(eng::Quat::Euler({0, kTurntableYaw, 0}));
  if (eng::Object* c = g->FindChild("Garage Camera"))
    if (auto* swipe = c->Get<MainCameraSwipe>()) swipe->Snap();
}

void MainMenu::ShowCurrentCar() {
  int n = static_cast<int>(_carsselection.size());
  for (int i = 0; i < n; ++i) {
    CarsSelection* r = _carsselection[static_cast<size_t>(i)].get();
    if (!r) continue;
    r->status = CarOwned(i);
    Show(r->cars, i == counter);
    Show(r->spec, i == counter);
  }
  // Browsing does not wrap round, so the arrows vanish at either end.
  Show(previousCarBtn, counter > 0);
  Show(nextCarBtn, counter < n - 1);
  Show(buyCarBtn, !CarOwned(counter));
  CarsSelection* cur = nullptr;
  if (auto* r = At(_carsselection, counter)) cur = r->get();
  if (auto* t = carNameText.get()) t->text = cur ? cur->name : std::string();
  if (auto* t = carPriceText.get()) t->text = cur && !CarOwned(counter) ? std::to_string(cur->price) : std::string();
}

void MainMenu::LoadChosenFinishes() {
  // The models go in first; the stored rims and paint are then applied to them in the loop.
  DressGarageCars(*this);
  for (const Finish* f : {&Paint(), &Rims()})
    for (int c = 0; c < 7; ++c) {
      // Undoes the + 1 of Preview: a stored 0 becomes -1 and is skipped below, as is a finish
      // whose lock is still set.
      int32_t v = prefs().GetInt(f->chosenKey(c)) - 1;
      auto* slot = At(this->*f->chosen, c);
      if (!slot || v < 0 || v >= kFinishes || prefs().GetInt(f->lockKey(c, v)) != 0) continue;
      *slot = v;
      ApplyFinish(*f, c, v);
    }
  // The garage opens on the car the player drives.
  counter = car::ChosenCar(prefs()).car - 1;
  // The fallback for ReturnToOwnedCar until SelectCar records another pick.
  lastOwned_ = counter;
}

void MainMenu::OpenGarage() {
  Click();
  Show(MenuPnl, false);
  Show(carSelection, true);
  ShowCurrentCar();
  FrontView();
  SetAllLocks();
}

void MainMenu::OpenCustomization() {
  Click();
  Show(customizationPanel, true);
  SetAllLocks();
}

// The order matters: marks and tried-on finishes are cleared while counter still names the old
// car, and the locks are read again once it names the new one.
void MainMenu::MoveRight() {
  ClearMarks();
  RestoreChosenFinish();
  StepCar(+1);
  SetAllLocks();
}

void MainMenu::MoveLeft() {
  ClearMarks();
  RestoreChosenFinish();
  StepCar(-1);
  log().Write("Counter : " + std::to_string(counter));
  SetAllLocks();
}

void MainMenu::SelectCar() {
  ClearMarks();
  RestoreChosenFinish();
  Click();
  Show(MenuPnl, true);
  // Leaving the garage: without this the garage would stay drawn over the menu.
  Show(customizationPanel, false);
  Show(carSelection, false);
  if (CarOwned(counter)) {
    // Every level drives the car picked here; "CarSelect" stays the slot the levels activate.
    lastOwned_ = counter;
    // Saved counting from 1, so counter 4 is stored as 5. A car not owned is never saved.
    prefs().SetInt(progress::kPlayerCar, counter + 1);
  }
  ReturnToOwnedCar();
}

void MainMenu::ReturnToOwnedCar() {
  // Leaving on a car not yet bought brings back the last one picked, so PLAY always has a car.
  if (CarOwned(counter)) return;
  // Car 0 is the last resort because CarOwned accepts it without any stored entry.
  counter = CarOwned(lastOwned_) ? lastOwned_ : 0;
  ShowCurrentCar();
  SetAllLocks();
}

// Leaves the garage without saving a pick: unlike in SelectCar, an owned car on show does not
// become the player's car.
void MainMenu::CarSelectionBack() {
  ClearMarks();
  RestoreChosenFinish();
  Show(customizationPanel, false);
  Show(carSelection, false);
  Show(MenuPnl, true);
  ReturnToOwnedCar();
}

void MainMenu::CustomizationPanelBack() {
  ClearMarks();
  Show(customizationPanel, false);
}

void MainMenu::BuyCar() {
  auto* r = At(_carsselection, counter);
  CarsSelection* rec = r ? r->get() : nullptr;
  // These checks come before Spend so that nothing is charged for an owned car or an empty record.
  if (!rec || CarOwned(counter) || counter < 1 || counter > 6) return;
  if (!progress::Spend(prefs(), rec->price)) {
    Show(carlock_popUp, true);
    return;
  }
  // 1 is the exact value CarOwned tests for. The purchase alone does not pick the car; SelectCar
  // does that.
  prefs().SetInt(progress::CarOwnedKey(counter + 1), 1);
  ShowCurrentCar();
  SetAllLocks();
}

// Starts the countdown on enabling, so a panel shown again is hidden again.
void HideAfter::OnEnable() {
  Invoke([this] { object().SetActive(false); }, seconds, "HideAfter");
}

void HideAfter::Describe(eng::TypeBuilder<HideAfter>& t) { t.Field("seconds", &HideAfter::seconds); }

namespace {
// The entries follow Finish's field order. The table is built on first use and shared from then
// on.
const MainMenu::Finish& Paint() {
  static const MainMenu::Finish f{progress::CarColorKey,
                                  progress::ChosenColorKey,
                                  &MainMenu::carMats,
                                  &MainMenu::ColorPurchaseBtn,
                                  &MainMenu::colorBtns,
                                  &MainMenu::SelectedIndexOfColor,
                                  &MainMenu::carPreviousSelectedColorIndex,
                                  true};
  return f;
}
const MainMenu::Finish& Rims() {
  static const MainMenu::Finish f{progress::CarRimKey,
                                  progress::ChosenRimKey,
                                  &MainMenu::alloyMats,
                                  &MainMenu::RimPurchaseBtn,
                                  &MainMenu::rimBtns,
                                  &MainMenu::SelectedIndexOfRim,
                                  &MainMenu::carPreviousSelectedRimIndex,
                                  false};
  return f;
}
}  // namespace
