/*
 * Drives the main menu by showing and hiding panels and writing the player's choice where the
 * loading screens and gameplay scenes look for it. Start applies the stored settings (bought
 * lists, sound, finishes) to the scene; after that, button handlers move between panels, and
 * Update keeps the cash texts level with the stored balance. A level pick goes into a process-wide
 * number in progress, the mode into the prefs keys kMode or kModesel, and a loading panel is then
 * shown to carry on from there. Panel and text references may be unset, since the helpers skip
 * empty ones. The small class at the end passes ad and restart buttons on.
 */
#include "menu/main_menu.h"

#include <algorithm>

#include "ads/ads_manager.h"
#include "progress/keys.h"
#include "progress/modes.h"
#include "progress/store_pages.h"

// Static, so a new controller built when the menu scene loads again still knows that the card was
// shown.
bool MainMenu::ratePromptShown = false;

namespace {
// Both prices are in the same cash that kCash holds; BuyList passes them to progress::Spend.
constexpr int kMultiPrice = 25000;
constexpr int kDriftPrice = 40000;
// How long a too-little-cash pop-up stays up before multilock_Enoughbalance hides it.
constexpr double kPopupSeconds = 3.1;
constexpr int32_t kRatePromptFirst = 3;   // completed levels before the rate card first shows
constexpr int32_t kRatePromptAgain = 10;  // more completed levels before it shows again

// An unset reference is skipped, so callers can list panels without checking each one first.
void Show(eng::ObjRef& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}
void SetText(eng::Ref<eng::Text>& t, const std::string& s) {
  if (auto* p = t.get()) p->text = s;
}
}  // namespace

void CarsSelection::Describe(eng::TypeBuilder<CarsSelection>& t) {
  t.Field("name", &CarsSelection::name)
      .Field("cars", &CarsSelection::cars)
      .Field("spec", &CarsSelection::spec)
      .Field("price", &CarsSelection::price)
      .Field("status", &CarsSelection::status);
}

// The defaults must come first, because the steps below read the keys they fill in. The rate card
// comes last, over a menu that is already set up.
void MainMenu::Start() {
  // Runs before anything in the menu reads the finish locks; it acts only once.
  SetPrefsForFirstTime();
  // A level's pause may have left the clock slowed.
  time().timeScale = 1;
  // The menu opens on the first car, which has none before it.
  Show(previousCarBtn, false);
  // kCarSelect counts cars from 1, while counter counts from 0. Each start of the menu puts the
  // selection back to car 1, whatever was picked before.
  prefs().SetInt(progress::kCarSelect, 1);
  // BuyList writes 1 once a list is paid for. Start only hides the covers and never shows them, so
  // they have to be visible in the scene to begin with.
  if (prefs().GetInt(progress::kMultiModeLock) == 1) Show(MultiModeLvl_lock, false);
  if (prefs().GetInt(progress::kDriftModeLock) == 1) Show(DriftModeLvl_lock, false);
  // The scene opens with sound on; a player who switched it off keeps it off.
  if (prefs().GetInt(progress::kSound) == 1) {
    // The same three changes as SoundOn, without writing the key again.
    Show(soundOnbtn, false);
    Show(SoundofBtn, true);
    Show(menusound, false);
  }
  LoadChosenFinishes();
  ShowCurrentCar();
  // Also records the balance in shownCash_, so Update leaves the texts alone until the cash
  // changes.
  UpdateCashText();
  MaybeShowRatePrompt();
}

void MainMenu::MaybeShowRatePrompt() {
  // Asked only of a player who has played a while, once a run, again only after
  // more play, and never after they rated.
  if (ratePromptShown || prefs().GetInt(progress::kRatedGame) == 1) return;
  // Progress is compared as a count of completed levels, so replaying without finishing new ones
  // does not bring the card closer.
  int32_t done = progress::CompletedLevels(prefs());
  int32_t lastAt = prefs().GetInt(progress::kRatePromptAt);
  // A stored 0 means the card has not been shown yet, so only the first threshold counts. Example:
  // shown at 3 completed levels, it stores 3; a later run stays quiet at 12 and shows it again
  // from 13 (3 + 10).
  if (done < kRatePromptFirst || (lastAt > 0 && done < progress::SaturatingAdd(lastAt, kRatePromptAgain))) return;
  ratePromptShown = true;
  // Stored when the card appears, not when it is answered, so a player who just closes it also
  // gets the full wait.
  prefs().SetInt(progress::kRatePromptAt, done);
  Show(Pop_upPanal, true);
}

// Only one number is compared per frame; the strings are rebuilt just when it differs.
void MainMenu::Update() {
  // The cash texts follow the balance whatever changed it (purchases included).
  if (prefs().GetInt(progress::kCash) != shownCash_) UpdateCashText();
}

void MainMenu::SetPrefsForFirstTime() { progress::SetPrefsForFirstTime(prefs()); }

// The key reads the other way round from its name: 0 is sound on, 1 is sound off.
void MainMenu::Click() {
  if (prefs().GetInt(progress::kSound) == 0)
    if (auto* s = BtnSound.get()) s->Play();
}

// ---- navigation ----------------------------------------------------------------

void MainMenu::Drive_btn() {
  Click();
  // counter is the car on show, which may be one the player is only browsing. If it is not owned,
  // the menu panel stays up.
  if (CarOwned(counter)) {
    Show(Series_Selection, true);
    Show(MenuPnl, false);
  }
  // Shown whether or not the car is owned.
  Show(playbtnevent, true);
}

void MainMenu::Seriesbackbtn() {
  Show(Series_Selection, false);
  Show(MenuPnl, true);
}

void MainMenu::parkingModebtn() {
  Show(ModeSelection, true);
  Show(Series_Selection, false);
}

void MainMenu::drivingmode() {
  // Written before the panel is shown, so a loader there finds the new mode: LoaderTarget turns
  // kModeQuiz into the driving scene.
  prefs().SetInt(progress::kMode, progress::kModeQuiz);
  Show(loading_Parking, true);
}

void MainMenu::MultilvlModebtn() {
  Show(multiplayerlvl_selection, true);
  Show(Series_Selection, false);
}

void MainMenu::DriftModebtn() {
  Show(Driftlvl_selection, true);
  Show(Series_Selection, false);
}

// Buys one of the two cash-priced level lists. Payment is tried first, and a refusal leaves both
// the cover and the key untouched. On success the cover goes at once, and the key set to 1 keeps
// it hidden the next time Start runs.
void MainMenu::BuyList(int price, const char* key, eng::ObjRef& lock, eng::ObjRef& popUp) {
  if (!progress::Spend(prefs(), price)) {
    Show(popUp, true);
    StartSequence(multilock_Enoughbalance(), "multilock_Enoughbalance");
    return;
  }
  Show(lock, false);
  prefs().SetInt(key, 1);
}

void MainMenu::MultiLvlModebtn_lock() {
  BuyList(kMultiPrice, progress::kMultiModeLock, MultiModeLvl_lock, multilock_popUp);
}

void MainMenu::DriftModebtn_lock() {
  BuyList(kDriftPrice, progress::kDriftModeLock, DriftModeLvl_lock, Driftlock_popUp);
}

// Runs across frames: it waits, then hides both pop-ups, because it is not told which list raised
// it. Hiding one that is already hidden changes nothing.
eng::Task MainMenu::multilock_Enoughbalance() {
  co_await eng::WaitSeconds(kPopupSeconds);
  Show(multilock_popUp, false);
  Show(Driftlock_popUp, false);
}

// Goes straight to the menu panel, not to Series_Selection, from which parkingModebtn opened the
// mode list.
void MainMenu::Modeback_btn() {
  Click();
  Show(ModeSelection, false);
  Show(MenuPnl, true);
}

void MainMenu::SelectMode(int32_t mode) {
  Click();
  Show(ModeSelection, false);
  Show(LevelSelection, true);
  // Must come before Level_status, which reads the mode back from the prefs. The grid is already
  // visible by now, which is why LevelTiles looks again on the next frame.
  prefs().SetInt(progress::kMode, mode);
  // A mode that is unknown or has no title leaves the previous heading in place.
  if (const progress::ModeInfo* m = progress::ModeNumbered(mode); m && m->title) SetText(levelTitle, m->title);
  Level_status();
}

// Opens the first page's level buttons up to the one to play next. A mode with no completion key
// returns early and leaves the buttons as they were.
void MainMenu::Level_status() {
  const progress::ModeInfo* m = progress::ModeNumbered(prefs().GetInt(progress::kMode));
  const char* key = m ? m->completionKey : nullptr;
  if (!key) return;
  // Button a stands for level a + 1 and opens once a levels are done. With 3 stored, buttons 0 to
  // 3 are pressable, which is levels 1 to 4; with 0 stored, only level 1 is. The limit of 20 is
  // the size of the first page.
  for (size_t a = 0; a < levels.size() && a < 20; ++a)
    if (auto* b = levels[a].get()) b->pressable = prefs().GetInt(key) >= static_cast<int32_t>(a);
}

// Hides every panel a parking level can be picked from, so it need not know which one was open.
void MainMenu::LvlBackbtn() {
  Click();
  for (auto* p : {&LevelSelection, &LevelSelection2, &CrisMisModePanal, &ArcadeModePanal}) Show(*p, false);
  Show(ModeSelection, true);
}

void MainMenu::LvlBackbtnMulti() {
  Click();
  for (auto* p : {&LevelSelection, &LevelSelection2, &CrisMisModePanal, &ArcadeModePanal, &multiplayerlvl_selection,
                  &ModeSelection})
    Show(*p, false);
  Show(Series_Selection, true);
}

// Does the same as LvlBackbtnMulti and also closes the drift list.
void MainMenu::LvlBackbtnDrift() {
  Click();
  for (auto* p : {&LevelSelection, &LevelSelection2, &CrisMisModePanal, &ArcadeModePanal, &multiplayerlvl_selection,
                  &Driftlvl_selection, &ModeSelection})
    Show(*p, false);
  Show(Series_Selection, true);
}

// Serves whichever parking mode SelectMode stored, not just the one in its name. The number is
// taken as given; gating rests on the buttons' pressable flags.
void MainMenu::EasyParkinglevels(int32_t level) {
  Click();
  progress::LevelNo = level;
  Show(loading_Parking, true);
}

void MainMenu::Multiplayer_Levels(int32_t multilvl) {
  Show(Garage, false);
  Show(_canvas, false);
  // Kept in memory only, unlike the mode. multi_loading later sets multiFromList so that the rival
  // scene plays this number rather than the grid's.
  progress::Multi_levelno = multilvl;
  Show(Multiplayer_loading, true);
  // multi_loading compares this key with kModeselDrift, and any other value leads to the Multi
  // scene.
  prefs().SetInt(progress::kModesel, progress::kModeselMultiplayer);
}

void MainMenu::Drift_Levels(int32_t driftlvl) {
  Show(Garage, false);
  Show(_canvas, false);
  progress::drift_levelno = driftlvl;
  Show(driftmode_loading, true);
  // This value sends multi_loading to the Drift scene, with drivingRoute set to the drift route.
  prefs().SetInt(progress::kModesel, progress::kModeselDrift);
}

void MainMenu::Setting_btn() {
  Click();
  Show(Setting_pnl, true);
}
void MainMenu::SettingBack_btn() {
  Click();
  Show(Setting_pnl, false);
}

void MainMenu::Shop_btn() {
  Click();
  Show(Store_pnl, true);
  Show(MenuPnl, false);
}

void MainMenu::ShopBack_btn() {
  Click();
  Show(Store_pnl, false);
  Show(MenuPnl, true);
}

// Handles a press on the button shown while sound is on, so it switches the sound off.
void MainMenu::SoundOn() {
  prefs().SetInt(progress::kSound, 1);
  Show(soundOnbtn, false);
  Show(SoundofBtn, true);
  Show(menusound, false);
}

// The reverse of SoundOn: switches the sound back on and brings the music object back.
void MainMenu::SoundOff() {
  prefs().SetInt(progress::kSound, 0);
  Show(soundOnbtn, true);
  Show(SoundofBtn, false);
  Show(menusound, true);
}

void MainMenu::Quit_btn() {
  Click();
  Show(QuitPnl, true);
}
void MainMenu::QuitNo() {
  Click();
  Show(QuitPnl, false);
}

void MainMenu::QuitYes() {
  Click();
  // The quit service may be absent; the press then only clicks.
  if (auto* q = world().services().quit) q->Quit();
}

void MainMenu::PopupOff() {
  Show(Pop_upPanal, false);
  Show(MenuPnl, true);
}

void MainMenu::RateGame() {
  Click();
  // Set before the page is opened, so pressing the button counts as rated whatever the store call
  // returns.
  prefs().SetInt(progress::kRatedGame, 1);
  if (progress::OpenStorePage(world().services(), progress::kStorePageSelf) == progress::StoreOpen::NoAddress)
    log().Write(std::string("no address for ") + progress::kStorePageSelf);
  PopupOff();
}

void MainMenu::OPenLInk(std::string link) {
  Click();
  // A button may name a store page by its setting ("store.pageA") or give the address itself.
  progress::OpenStorePageOrAddress(world().services(), link);
}

// Does nothing, with no message, when the reachability service is absent or reports no connection.
void MainMenu::BikeURL() {
  auto* reach = world().services().reachability;
  if (!reach || !reach->Reachable()) return;
  progress::OpenStorePage(world().services(), progress::StorePage::C);
}

void MainMenu::UpdateCashText() {
  int32_t cash = prefs().GetInt(progress::kCash);
  // Remembered so that Update can tell when the texts are out of date. The starting value of -1
  // makes the first comparison differ for any balance of 0 or more.
  shownCash_ = cash;
  std::string s = std::to_string(cash);
  for (auto* t : {&MenuCash, &MultilvlCash, &LvlCash, &SeriesCash, &ModeCash, &totalCash}) SetText(*t, s);
}

// Only asks for the ad. If the balance changes afterwards, Update brings it to the texts.
void MainMenu::Show_Rewarded() {
  if (AdsManager::instance) AdsManager::instance->Show_Rewarded();
}

// ---- registry ------------------------------------------------------------------

void MainMenu::Describe(eng::TypeBuilder<MainMenu>& t) {
  // These level numbers live in progress but are registered under this class, next to its own
  // static.
  t.Static("LevelNo", &progress::LevelNo)
      .Static("Multi_levelno", &progress::Multi_levelno)
      .Static("drift_levelno", &progress::drift_levelno)
      .Static("ratePromptShown", &MainMenu::ratePromptShown);
  // The string is the name a member is registered under, separate from its C++ name, so renaming a
  // member in code does not call for a new string.
  t.Field("MenuPnl", &MainMenu::MenuPnl)
      .Field("Series_Selection", &MainMenu::Series_Selection)
      .Field("ModeSelection", &MainMenu::ModeSelection)
      .Field("LevelSelection", &MainMenu::LevelSelection)
      .Field("LevelSelection2", &MainMenu::LevelSelection2)
      .Field("CrisMisModePanal", &MainMenu::CrisMisModePanal)
      .Field("ArcadeModePanal", &MainMenu::ArcadeModePanal)
      .Field("multiplayerlvl_selection", &MainMenu::multiplayerlvl_selection)
      .Field("Driftlvl_selection", &MainMenu::Driftlvl_selection)
      .Field("carSelection", &MainMenu::carSelection)
      .Field("Store_pnl", &MainMenu::Store_pnl)
      .Field("Setting_pnl", &MainMenu::Setting_pnl)
      .Field("QuitPnl", &MainMenu::QuitPnl)
      .Field("Pop_upPanal", &MainMenu::Pop_upPanal)
      .Field("loading_Parking", &MainMenu::loading_Parking)
      .Field("Multiplayer_loading", &MainMenu::Multiplayer_loading)
      .Field("driftmode_loading", &MainMenu::driftmode_loading)
      .Field("MultiModeLvl_lock", &MainMenu::MultiModeLvl_lock)
      .Field("DriftModeLvl_lock", &MainMenu::DriftModeLvl_lock)
      .Field("multilock_popUp", &MainMenu::multilock_popUp)
      .Field("Driftlock_popUp", &MainMenu::Driftlock_popUp)
      .Field("menusound", &MainMenu::menusound)
      .Field("soundOnbtn", &MainMenu::soundOnbtn)
      .Field("SoundofBtn", &MainMenu::SoundofBtn)
      .Field("BtnSound", &MainMenu::BtnSound)
      .Field("totalCash", &MainMenu::totalCash)
      .Field("ModeCash", &MainMenu::ModeCash)
      .Field("SeriesCash", &MainMenu::SeriesCash)
      .Field("MultilvlCash", &MainMenu::MultilvlCash)
      .Field("LvlCash", &MainMenu::LvlCash)
      .Field("MenuCash", &MainMenu::MenuCash)
      .Field("Garage", &MainMenu::Garage)
      .Field("_canvas", &MainMenu::_canvas)
      .Field("previousCarBtn", &MainMenu::previousCarBtn)
      .Field("playbtnevent", &MainMenu::playbtnevent)
      .Field("levelTitle", &MainMenu::levelTitle)
      .Field("levels", &MainMenu::levels);
  t.Field("counter", &MainMenu::counter)
      .Field("SelectedIndexOfColor", &MainMenu::SelectedIndexOfColor)
      .Field("SelectedIndexOfRim", &MainMenu::SelectedIndexOfRim)
      .Field("colorsArray", &MainMenu::colorsArray)
      .Field("m_MainTextures", &MainMenu::m_MainTextures)
      .Field("carMats", &MainMenu::carMats)
      .Field("alloyMats", &MainMenu::alloyMats)
      .Field("carPreviousSelectedColorIndex", &MainMenu::carPreviousSelectedColorIndex)
      .Field("carPreviousSelectedRimIndex", &MainMenu::carPreviousSelectedRimIndex)
      .Field("colorBtns", &MainMenu::colorBtns)
      .Field("rimBtns", &MainMenu::rimBtns)
      .Field("ColorPurchaseBtn", &MainMenu::ColorPurchaseBtn)
      .Field("RimPurchaseBtn", &MainMenu::RimPurchaseBtn)
      .Field("_carsselection", &MainMenu::_carsselection)
      .Field("nextCarBtn", &MainMenu::nextCarBtn)
      .Field("buyCarBtn", &MainMenu::buyCarBtn)
      .Field("carlock_popUp", &MainMenu::carlock_popUp)
      .Field("customizationPanel", &MainMenu::customizationPanel)
      .Field("carPriceText", &MainMenu::carPriceText)
      .Field("carNameText", &MainMenu::carNameText);
  // Handlers that return at once are registered as Op; the pop-up timer returns a Task and goes in
  // as a Sequence, under the name BuyList starts it with.
  t.Op("SetPrefsForFirstTime", &MainMenu::SetPrefsForFirstTime)
      .Op("Drive_btn", &MainMenu::Drive_btn)
      .Op("Seriesbackbtn", &MainMenu::Seriesbackbtn)
      .Op("parkingModebtn", &MainMenu::parkingModebtn)
      .Op("drivingmode", &MainMenu::drivingmode)
      .Op("MultilvlModebtn", &MainMenu::MultilvlModebtn)
      .Op("DriftModebtn", &MainMenu::DriftModebtn)
      .Op("MultiLvlModebtn_lock", &MainMenu::MultiLvlModebtn_lock)
      .Op("DriftModebtn_lock", &MainMenu::DriftModebtn_lock)
      .Op("Modeback_btn", &MainMenu::Modeback_btn)
      .Op("SelectMode", &MainMenu::SelectMode)
      .Op("LvlBackbtn", &MainMenu::LvlBackbtn)
      .Op("LvlBackbtnMulti", &MainMenu::LvlBackbtnMulti)
      .Op("LvlBackbtnDrift", &MainMenu::LvlBackbtnDrift)
      .Op("EasyParkinglevels", &MainMenu::EasyParkinglevels)
      .Op("Multiplayer_Levels", &MainMenu::Multiplayer_Levels)
      .Op("Drift_Levels", &MainMenu::Drift_Levels)
      .Op("Setting_btn", &MainMenu::Setting_btn)
      .Op("SettingBack_btn", &MainMenu::SettingBack_btn)
      .Op("Shop_btn", &MainMenu::Shop_btn)
      .Op("ShopBack_btn", &MainMenu::ShopBack_btn)
      .Op("SoundOn", &MainMenu::SoundOn)
      .Op("SoundOff", &MainMenu::SoundOff)
      .Op("Quit_btn", &MainMenu::Quit_btn)
      .Op("QuitNo", &MainMenu::QuitNo)
      .Op("QuitYes", &MainMenu::QuitYes)
      .Op("PopupOff", &MainMenu::PopupOff)
      .Op("RateGame", &MainMenu::RateGame)
      .Op("OPenLInk", &MainMenu::OPenLInk)
      .Op("BikeURL", &MainMenu::BikeURL)
      .Op("UpdateCashText", &MainMenu::UpdateCashText)
      .Op("Show_Rewarded", &MainMenu::Show_Rewarded)
      .Op("Level_status", &MainMenu::Level_status)
      .Sequence("multilock_Enoughbalance", &MainMenu::multilock_Enoughbalance);
  t.Op("OpenGarage", &MainMenu::OpenGarage)
      .Op("OpenCustomization", &MainMenu::OpenCustomization)
      .Op("NewSetColor", &MainMenu::NewSetColor)
      .Op("NewSetRim", &MainMenu::NewSetRim)
      .Op("UnlockCarColor", &MainMenu::UnlockCarColor)
      .Op("UnlockCarRim", &MainMenu::UnlockCarRim)
      .Op("SetAllLocks", &MainMenu::SetAllLocks)
      .Op("MoveRight", &MainMenu::MoveRight)
      .Op("MoveLeft", &MainMenu::MoveLeft)
      .Op("SelectCar", &MainMenu::SelectCar)
      .Op("CarSelectionBack", &MainMenu::CarSelectionBack)
      .Op("CustomizationPanelBack", &MainMenu::CustomizationPanelBack)
      .Op("BuyCar", &MainMenu::BuyCar);
}

void MenuManager_1::ShowInterstitial() {
  if (AdsManager::instance) AdsManager::instance->Show_Interstitial();
}
void MenuManager_1::ShowRewarded() {
  if (AdsManager::instance) AdsManager::instance->Show_Rewarded();
}
// Loads build index 0, the first scene, so the start-up runs again. It makes no call to the ads
// manager itself.
void MenuManager_1::ReloadAds() { world().LoadScene(0); }

void MenuManager_1::Describe(eng::TypeBuilder<MenuManager_1>& t) {
  t.Op("ShowInterstitial", &MenuManager_1::ShowInterstitial)
      .Op("ShowRewarded", &MenuManager_1::ShowRewarded)
      .Op("ReloadAds", &MenuManager_1::ReloadAds);
}
