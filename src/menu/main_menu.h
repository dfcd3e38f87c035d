#pragma once
// The main menu's controller: its panels, the two level lists bought with
// cash, level choice, the sound switch, the garage's paint and rims, and the
// hand-over to the loading panels. Its process-wide level numbers carry the
// player's choice from the menu into a gameplay scene.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

// One car of the garage: its model, its details panel and its price.
class CarsSelection : public eng::Behaviour {
 public:
  std::string name;
  eng::ObjRef cars;  // the car's model in the garage set
  eng::ObjRef spec;  // its details panel
  int32_t price = 0;
  bool status = false;  // owned; kept in step with "Car2".."Car7"
  static void Describe(eng::TypeBuilder<CarsSelection>& t);
};

class MainMenu : public eng::Behaviour {
 public:
  // Its level numbers are progress::LevelNo, Multi_levelno and drift_levelno (progress/modes.h).
  // The rate-the-game card showed in this run of the game (it shows at most once a run).
  static bool ratePromptShown;

  // Panels.
  eng::ObjRef MenuPnl, Series_Selection, ModeSelection, LevelSelection, LevelSelection2, CrisMisModePanal,
      ArcadeModePanal, multiplayerlvl_selection, Driftlvl_selection, carSelection, Store_pnl, Setting_pnl, QuitPnl,
      Pop_upPanal, loading_Parking, Multiplayer_loading, driftmode_loading;
  // Lock covers of the two bought lists, and their too-little-cash pop-ups.
  eng::ObjRef MultiModeLvl_lock, DriftModeLvl_lock, multilock_popUp, Driftlock_popUp;
  // Sound: the music object, the two switch buttons, the click.
  eng::ObjRef menusound, soundOnbtn, SoundofBtn;
  eng::Ref<eng::AudioSource> BtnSound;
  eng::Ref<eng::Text> totalCash, ModeCash, SeriesCash, MultilvlCash, LvlCash, MenuCash;
  eng::ObjRef Garage, _canvas, previousCarBtn, playbtnevent;
  eng::Ref<eng::Text> levelTitle;  // the level panel's heading, named after the mode

  // Level grid: button a is level a + 1.
  std::vector<eng::Ref<eng::Button>> levels;

  // Garage.
  int32_t counter = 0;                                       // the current car, 0..6
  int32_t SelectedIndexOfColor = 0, SelectedIndexOfRim = 0;  // last locked preview
  std::vector<eng::Color> colorsArray;
  std::vector<std::string> m_MainTextures;
  std::vector<eng::Ref<eng::Material>> carMats, alloyMats;
  std::vector<int32_t> carPreviousSelectedColorIndex, carPreviousSelectedRimIndex;
  std::vector<eng::Ref<eng::Button>> colorBtns, rimBtns;
  std::vector<eng::ObjRef> ColorPurchaseBtn, RimPurchaseBtn;
  std::vector<eng::Ref<CarsSelection>> _carsselection;
  // Car browsing and buying.
  eng::ObjRef nextCarBtn, buyCarBtn, carlock_popUp, customizationPanel;
  eng::Ref<eng::Text> carPriceText, carNameText;

  void Start() override;
  void Update() override;
  void SetPrefsForFirstTime();

  // Navigation.
  void Drive_btn();
  void Seriesbackbtn();
  void parkingModebtn();
  void drivingmode();
  void MultilvlModebtn();
  void DriftModebtn();
  void MultiLvlModebtn_lock();
  void DriftModebtn_lock();
  void Modeback_btn();
  void SelectMode(int32_t mode);
  void LvlBackbtn();
  void LvlBackbtnMulti();
  void LvlBackbtnDrift();
  void EasyParkinglevels(int32_t level);
  void Multiplayer_Levels(int32_t multilvl);
  void Drift_Levels(int32_t driftlvl);
  void Setting_btn();
  void SettingBack_btn();
  void Shop_btn();
  void ShopBack_btn();
  void SoundOn();
  void SoundOff();
  void Quit_btn();
  void QuitNo();
  void QuitYes();
  void PopupOff();
  // The card's rate button: the game's own store page, and the card never shows again.
  void RateGame();
  void OPenLInk(std::string link);
  void BikeURL();
  void UpdateCashText();
  void Show_Rewarded();
  void Level_status();
  eng::Task multilock_Enoughbalance();

  // Garage.
  void OpenGarage();
  void OpenCustomization();
  void NewSetColor(int32_t index);
  void NewSetRim(int32_t index);
  void UnlockCarColor(int32_t index);
  void UnlockCarRim(int32_t index);
  void SetAllLocks();
  void MoveRight();
  void MoveLeft();
  void SelectCar();
  void CarSelectionBack();
  void CustomizationPanelBack();
  void BuyCar();
  bool CarOwned(int32_t index);
  struct Finish;  // paint or rims: which keys, arrays and material property

  static void Describe(eng::TypeBuilder<MainMenu>& t);

 private:
  void Click();
  void MaybeShowRatePrompt();
  void BuyList(int price, const char* key, eng::ObjRef& lock, eng::ObjRef& popUp);
  void ClearMarks();
  void RestoreChosenFinish();
  void StepCar(int by);
  void FrontView();
  void ShowCurrentCar();
  void LoadChosenFinishes();
  void ReturnToOwnedCar();
  int32_t lastOwned_ = 0;  // the car last picked with SELECT
  void Preview(const Finish& f, int32_t index);
  void Unlock(const Finish& f, int32_t index);
  void RestoreFinish(const Finish& f);
  void ApplyFinish(const Finish& f, int32_t car, int32_t index);
  int32_t shownCash_ = -1;  // the balance the cash texts show; -1 before the first
};

// The menu's ad and restart buttons.
class MenuManager_1 : public eng::Behaviour {
 public:
  void ShowInterstitial();
  void ShowRewarded();
  void ReloadAds();
  static void Describe(eng::TypeBuilder<MenuManager_1>& t);
};

// Hides its object a while after each time it is shown (hints, pop-ups).
class HideAfter : public eng::Behaviour {
 public:
  float seconds = 2.5f;
  void OnEnable() override;
  static void Describe(eng::TypeBuilder<HideAfter>& t);
};
