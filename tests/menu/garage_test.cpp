// The garage on the real menu scene: previews, buying paint, rims and cars,
// restoring the chosen finish, and the orbit camera.
#include <gtest/gtest.h>

#include "menu/garage_camera.h"
#include "menu/main_menu.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

// Scene 1 must be running, since the pointer is used as it comes. After another `scene 1` a test
// calls this again and does not keep the old reference.
MainMenu& Menu(WorldHarness& h) {
  return *static_cast<MainMenu*>(h.world().LiveInstance(*h.world().registry().Find<MainMenu>()));
}

// Car numbers here count from 0, as in the store key "Car0Color3"; the scene objects and the
// ownership keys count from 1, so car 0 is "Garage Car 1".
eng::Color Paint(MainMenu& m, int car) { return m.carMats[static_cast<size_t>(car)]->color; }
eng::Color Palette(MainMenu& m, int i) { return m.colorsArray[static_cast<size_t>(i)]; }

// Opens the garage's palette on a first-run store with `cash`.
void OpenPalette(WorldHarness& h, int cash) {
  h.prefs.SetInt("Cash", cash);
  h.Run("scene 1\npress MainMenu.OpenGarage\npress MainMenu.OpenCustomization");
}

// A preview paints the car even with no cash, so its colour alone cannot tell a preview from a
// purchase; the saved index, still 0, can. Finish index 3 has the button "Buy Paint 4".
TEST(MenuGarage, LockedPreviewShowsItsBuyButtonAndLeavingTakesItOff) {
  WorldHarness h;
  OpenPalette(h, 0);
  MainMenu& m = Menu(h);
  h.Run("press MainMenu.NewSetColor 3\nexpect active Buy Paint 4 == 1\nexpect active Buy Paint 1 == 0");
  EXPECT_EQ(Paint(m, 0), Palette(m, 3));
  h.Run("expect log contains ActiveCarIndex : 0");
  h.Run("press MainMenu.SelectCar\nexpect active Menu Panel == 1\nexpect active Garage Panel == 0");
  EXPECT_EQ(Paint(m, 0), Palette(m, 0));
  EXPECT_EQ(m.carPreviousSelectedColorIndex[0], 0);
}

TEST(MenuGarage, BuyingPaintWithExactlyTheFinishPriceAndOneShort) {
  for (int cash : {1000, 999}) {
    WorldHarness h;
    OpenPalette(h, cash);
    MainMenu& m = Menu(h);
    h.Run("press MainMenu.NewSetColor 3\npress MainMenu.UnlockCarColor 3");
    bool bought = cash == 1000;
    EXPECT_EQ(h.prefs.GetInt("Cash"), bought ? 0 : 999);
    // A finish key holds 1 while locked and 0 once bought, the reverse of a car key such as
    // "Car2", which is 1 when owned.
    EXPECT_EQ(h.prefs.GetInt("Car0Color3"), bought ? 0 : 1);
    h.Run(std::string("expect active Buy Paint 4 == ") + (bought ? "0" : "1"));
    EXPECT_EQ(m.carPreviousSelectedColorIndex[0], bought ? 3 : 0);
    h.Run("press MainMenu.CarSelectionBack");
    EXPECT_EQ(Paint(m, 0), Palette(m, bought ? 3 : 0)) << cash;
    // The texts follow the balance without being asked.
    h.Run("step\nexpect get MainMenu.totalCash.text == " + std::to_string(bought ? 0 : 999));
  }
}

TEST(MenuGarage, RimsAndTheLockedThenOwnedPreviewOrder) {
  WorldHarness h;
  OpenPalette(h, 0);
  MainMenu& m = Menu(h);
  // Marks colour 2 as bought without spending. Previewing locked 4 and then owned 2 must take down
  // the button of 4 and save 2 as the choice, with no purchase in between.
  h.prefs.SetInt("Car0Color2", 0);
  h.Run(
      "press MainMenu.NewSetColor 4\npress MainMenu.NewSetColor 2\nexpect active Buy Paint 5 == 0\n"
      "press MainMenu.NewSetRim 5\nexpect active Buy Rim 6 == 1");
  EXPECT_EQ(m.alloyMats[0]->mainTexture, m.m_MainTextures[5]);
  h.Run("press MainMenu.CarSelectionBack");
  EXPECT_EQ(Paint(m, 0), Palette(m, 2)) << "the restore puts back the owned colour last chosen";
  EXPECT_EQ(m.alloyMats[0]->mainTexture, m.m_MainTextures[0]);
}

TEST(MenuGarage, BrowsingAndBuyingCarsAndTheirFinishButtons) {
  WorldHarness h;
  // One short of the second car's price of 5000, so the purchase must fail and raise the popup.
  OpenPalette(h, 4999);
  MainMenu& m = Menu(h);
  h.Run(
      "expect active Previous Car == 0\npress MainMenu.MoveRight\nexpect get MainMenu.counter == 1\n"
      "expect active Garage Car 2 == 1\nexpect active Garage Car 1 == 0\nexpect active Buy Car == 1\n"
      "expect get MainMenu.carPriceText.text == 5000\nexpect get MainMenu.colorBtns[0].pressable == false\n"
      "press MainMenu.BuyCar\nexpect active Car Cash Popup == 1\nexpect pref Car2 == 0\n"
      "wait 2.6\nexpect active Car Cash Popup == 0");
  // Leaving on a car not owned brings back the car last picked.
  h.Run(
      "press MainMenu.CarSelectionBack\nexpect get MainMenu.counter == 0\nexpect active Garage Car 1 == 1\n"
      "press MainMenu.Drive_btn\nexpect active Series Panel == 1");
  h.prefs.SetInt("Cash", 5000);
  // "PlayerCar" becomes 2, counted from 1, while the counter is 1. "CarSelect" is 1 for car 4 too,
  // in a later test, so it does not tell which car was picked.
  h.Run(
      "scene 1\npress MainMenu.OpenGarage\npress MainMenu.MoveRight\npress MainMenu.BuyCar\n"
      "expect pref Cash == 0\nexpect pref Car2 == 1\nexpect active Buy Car == 0\n"
      "expect get MainMenu.colorBtns[0].pressable == true\npress MainMenu.SelectCar\nexpect pref PlayerCar == 2\n"
      "expect pref CarSelect == 1");
  h.Run("press MainMenu.OpenGarage");
  // The counter starts at 1 on the car just picked; five steps take it to 6, the last of the seven
  // cars, where the button for the next one goes away.
  for (int i = 0; i < 5; ++i) h.Run("press MainMenu.MoveRight");
  h.Run(
      "expect get MainMenu.counter == 6\nexpect active Next Car == 0\nexpect active Garage Car 7 == 1\n"
      "press MainMenu.MoveLeft\nexpect log contains Counter : 5\nexpect active Next Car == 1");
  (void)m;
}

TEST(MenuGarage, SteppingToAnotherCarTakesThePreviousCarsBuyButtonsAway) {
  WorldHarness h;
  // Plenty for a paint at 1000, so a sale refused below is down to the car not being owned, not to
  // the balance.
  OpenPalette(h, 5000);
  h.Run(
      "press MainMenu.NewSetColor 3\npress MainMenu.NewSetRim 4\nexpect active Buy Paint 4 == 1\n"
      "press MainMenu.MoveRight\nexpect active Buy Paint 4 == 0\nexpect active Buy Rim 5 == 0");
  // `press` fails on a button that is not shown, hence TryRun. `call` below goes round the button
  // and reaches the menu's own ownership check.
  std::string out, err;
  EXPECT_FALSE(h.TryRun("press MainMenu.UnlockCarColor 3", out, err)) << "a hidden button takes no tap";
  // Even called directly, nothing is sold for a car the player does not own.
  h.Run("call MainMenu.UnlockCarColor 3\ncall MainMenu.UnlockCarRim 4");
  EXPECT_EQ(h.prefs.GetInt("Cash"), 5000);
  EXPECT_EQ(h.prefs.GetInt("Car1Color3"), 1);
}

TEST(MenuGarage, OpensOnTheCarThePlayerDrivesWithItsNameAndStats) {
  WorldHarness h;
  // "PlayerCar" 4 counts from 1, so the counter opens at 3. The car must be marked as owned as
  // well, or the menu falls back to the first one.
  h.prefs.SetInt("Car4", 1);
  h.prefs.SetInt("PlayerCar", 4);
  h.Run(
      "scene 1\nexpect get MainMenu.counter == 3\nexpect active Garage Car 4 == 1\nexpect active Garage Car 1 == 0\n"
      "expect get MainMenu.carNameText.text == SUV\nexpect pref CarSelect == 1");
  // A car the store says is not owned falls back to the free one.
  h.prefs.SetInt("Car4", 0);
  h.Run("scene 1\nexpect get MainMenu.counter == 0");
  // The stat bars come from the handling records: the sports car is the fastest.
  auto bar = [&](const char* spec) {
    return h.world().FindAny(spec)->FindChild("Speed")->FindChild("Track")->FindChild("Bar")->Get<eng::Image>()->fill;
  };
  EXPECT_FLOAT_EQ(bar("Spec 7"), 1.0f);
  EXPECT_FLOAT_EQ(bar("Spec 6"), 0.2f);
  // Cars drawn from their models keep no shape wheels, so the renderer puts the model's on.
  for (int c = 1; c <= 7; ++c)
    for (const eng::Object* k : h.world().FindAny("Garage Car " + std::to_string(c))->children())
      EXPECT_EQ(k->Get<eng::MeshRenderer>(), nullptr) << c << " " << k->name();
}

TEST(MenuGarage, OpensAndStepsToAFrontViewOfTheCar) {
  WorldHarness h;
  h.Run("scene 1\nwait 3");
  auto* camera = h.world().FindAny("Main Camera");
  // Gives the cosine of the angle between nose and camera: 1 is head on, 0 side on, negative from
  // behind. The bounds 0.6 and 0.95 are about 53 and 18 degrees. Camera height counts too, so a
  // tilt changes the result.
  auto frontOnCamera = [&](const char* car) {
    // The car's nose (+z) points at the camera, not away from it.
    eng::Object* o = h.world().FindAny(car);
    eng::Vec3 toCamera = camera->position() - o->position();
    return eng::Dot(o->rotation() * eng::Vec3{0, 0, 1}, toCamera) / eng::Length(toCamera);
  };
  h.Run("press MainMenu.OpenGarage");
  EXPECT_GT(frontOnCamera("Garage Car 1"), 0.6f);
  EXPECT_LT(frontOnCamera("Garage Car 1"), 0.95f) << "three-quarter, not head on";
  // Six idle seconds turn the camera by about 48 degrees, at the 8 a second measured further down,
  // so stepping to the next car has to bring the front view back.
  h.Run("wait 6\npress MainMenu.MoveRight");
  EXPECT_GT(frontOnCamera("Garage Car 2"), 0.6f);
}

TEST(MenuGarage, SwatchesStillToBuyShowTheirPrice) {
  WorldHarness h;
  OpenPalette(h, 0);
  h.prefs.SetInt("Car0Color2", 0);
  // Colour 2 was marked as bought while the palette was already open, so it is opened again to
  // refresh the prices.
  h.Run("call MainMenu.OpenCustomization");
  MainMenu& m = Menu(h);
  auto priced = [](eng::Ref<eng::Button>& b) { return b->object().FindChild("Price")->activeInHierarchy(); };
  EXPECT_FALSE(priced(m.colorBtns[0]));
  EXPECT_FALSE(priced(m.colorBtns[2])) << "bought";
  EXPECT_TRUE(priced(m.colorBtns[3]));
  EXPECT_FALSE(priced(m.rimBtns[0]));
  EXPECT_TRUE(priced(m.rimBtns[1]));
  // The preview comes first because it brings up the buy button that UnlockCarColor is pressed
  // through.
  h.Run("press MainMenu.NewSetColor 3");
  h.prefs.SetInt("Cash", 1000);
  h.Run("press MainMenu.UnlockCarColor 3");
  EXPECT_FALSE(priced(m.colorBtns[3])) << "bought just now";
}

TEST(MenuGarage, WithTheFirstCarEveryFinishButtonIsPressable) {
  WorldHarness h;
  // The second car's lock must not reach the finish buttons of the first, which the garage opens
  // on.
  h.prefs.SetInt("Car2", 0);
  OpenPalette(h, 0);
  MainMenu& m = Menu(h);
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(m.colorBtns[static_cast<size_t>(i)]->pressable);
    EXPECT_TRUE(m.rimBtns[static_cast<size_t>(i)]->pressable);
  }
}

TEST(MenuGarage, TheChosenFinishComesBackAfterARestart) {
  WorldHarness h;
  // Enough for the paint at 1000 and the rim after it. The second `scene 1` rebuilds the menu over
  // the same store, which serves as the restart.
  OpenPalette(h, 2000);
  h.Run(
      "press MainMenu.NewSetColor 5\npress MainMenu.UnlockCarColor 5\npress MainMenu.NewSetRim 2\n"
      "press MainMenu.UnlockCarRim 2\npress MainMenu.SelectCar\nscene 1");
  MainMenu& m = Menu(h);
  EXPECT_EQ(Paint(m, 0), Palette(m, 5));
  EXPECT_EQ(m.alloyMats[0]->mainTexture, m.m_MainTextures[2]);
  EXPECT_EQ(m.carPreviousSelectedColorIndex[0], 5);
  // A stored choice that is locked again (or nonsense) is ignored.
  h.prefs.SetInt("Car0Color5", 1);
  // An index this far out must be checked before it picks a rim; the menu then falls back to rim
  // 0.
  h.prefs.SetInt("Car0ChosenRim", 99);
  h.Run("scene 1");
  MainMenu& m2 = Menu(h);
  EXPECT_EQ(m2.carPreviousSelectedColorIndex[0], 0);
  EXPECT_EQ(m2.carPreviousSelectedRimIndex[0], 0);
}

// At most one turn is taken off, and only beyond 360: 361 becomes 1, while 360 stays. 725 drops to
// 365 and is then cut to the maximum, 360.
TEST(MenuGarageCamera, ClampRotationWrapsOnceThenClamps) {
  struct Case {
    float a, min, max, want;
  } cases[] = {{361, -360, 360, 1}, {-361, -360, 360, -1}, {725, -360, 360, 360}, {-725, -360, 360, -360},
               {70, 0, 60, 60},     {-5, 0, 60, 0},        {30, 0, 60, 30},       {360, -360, 360, 360}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(clampRotation(c.a, c.min, c.max), c.want) << c.a;
}

TEST(MenuGarageCamera, DragsTiltWithinLimitsAndTheIdleTurnWraps) {
  WorldHarness h;
  h.Run(
      "scene 1\npress MainMenu.OpenGarage\nset MainCameraSwipe._maxXRotation 60\n"
      "call TouchArea.BeginDrag\nexpect get MainCameraSwipe._draggingStatus == true");
  for (int i = 0; i < 30; ++i) h.Run("call TouchArea.DragBy 0 400");
  h.Run(
      "expect get MainCameraSwipe._y == 60\ncall TouchArea.EndDrag\nexpect get MainCameraSwipe._draggingStatus == "
      "false");
  // Idle: 8 degrees a second from 355 passes 360 and carries on from just above 0.
  h.Run("set MainCameraSwipe._x 355\nwait 1\nexpect get MainCameraSwipe._x > 2\nexpect get MainCameraSwipe._x < 5");
  auto* pivot = h.world().FindAny("Camera Rotation Point");
  h.Run("wait 3");
  eng::Vec3 e = pivot->rotation().EulerDegrees();
  EXPECT_NEAR(e.x, 60, 1.0);  // the pivot has followed the tilt
  // The turntable turns 0.2 degrees a frame, whatever the clock says.
  auto* table = h.world().FindAny("Turntable");
  // With the clock stopped only frames can move the table: ten steps of 0.2 make the 2 degrees.
  h.world().time().timeScale = 0;
  float before = table->rotation().EulerDegrees().y;
  h.Run("step 10");
  EXPECT_NEAR(table->rotation().EulerDegrees().y - before, 2.0, 0.01);
}

}  // namespace
