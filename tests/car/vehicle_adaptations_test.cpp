// The race start, the automatic upshift and the game's changes to the
// vehicle package, on the real engine with the vehicle part installed.
#include "car/vehicle_adaptations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "level/level_controller.h"
#include "physics/physics_support.h"
#include "progress/keys.h"
#include "support/fixtures.h"

namespace {

using eng::CarController;

// A car with no body: the package leaves its gauges to the test.
struct Garage : physics_test::SceneHarness {
  eng::Object& car = w().CreateObject("Car");
  CarController& ctl = w().AddComponent<CarController>(car);

  Garage() { car.SetTag("Player"); }
  // The drift rules hold only in a drift level: one with its controller live.
  void InDriftLevel() { w().AddComponent(w().CreateObject("DriftLevel"), *app::GameRegistry().Find<Drift_Mode>()); }
  template <class T>
  T& Add(eng::Object& o) {
    return static_cast<T&>(w().AddComponent(o, *app::GameRegistry().Find<T>()));
  }
  // Frames until `seconds` of game time have passed since the world began.
  void Until(double seconds) {
    while (w().time().time + 1e-9 < seconds) Frames(1);
  }
};

}  // namespace

TEST(VehicleGearSetting, ShiftsAbove6800AtMostOnceEvery0_4s) {
  struct Case {
    float rpm;
    int32_t gear;
    // game time → expected gear
    std::vector<std::pair<double, int32_t>> gears;
  };
  const Case cases[] = {
      {6800, 4, {{0.05, 4}, {1.0, 4}}},                                   // exactly 6800: no shift
      {7000, 4, {{0.05, 5}, {0.25, 5}, {1.5, 5}}},                        // to 5, then left alone
      {7000, 2, {{0.05, 3}, {0.40, 3}, {0.45, 4}, {0.85, 5}, {2.0, 5}}},  // one step per 0.4 s
      {7000, 5, {{0.05, 5}, {1.0, 5}}},
      {7000, -1, {{0.05, 0}, {0.45, 1}}},  // it only counts up
  };
  for (const Case& c : cases) {
    Garage g;
    g.Add<car::GearSetting>(g.car);
    g.ctl.rpm = c.rpm;
    g.ctl.gear = c.gear;
    for (auto [t, want] : c.gears) {
      g.Until(t);
      EXPECT_EQ(g.ctl.gear, want) << "rpm " << c.rpm << " from gear " << c.gear << " at " << t << " s";
    }
  }
}

TEST(VehicleGearSetting, StartsTheCarAfter1_2sOfGameTime) {
  Garage g;
  g.ctl.SetEnabled(false);
  g.Add<car::GearSetting>(g.car);
  g.Until(1.15);
  EXPECT_FALSE(g.ctl.enabled());
  g.Until(1.25);
  EXPECT_TRUE(g.ctl.enabled());

  Garage paused;  // with the time scale at 0 nothing scheduled ever runs
  paused.ctl.SetEnabled(false);
  paused.w().time().timeScale = 0;
  paused.Add<car::GearSetting>(paused.car);
  paused.ctl.rpm = 7000;
  paused.Frames(10);
  EXPECT_EQ(paused.ctl.gear, 1);  // one shift: the lock is never released
  paused.Frames(300);
  EXPECT_FALSE(paused.ctl.enabled());
  EXPECT_EQ(paused.ctl.gear, 1);
}

TEST(VehicleBtnPressed, HoldsTheRaceControlFrom1s) {
  Garage g;
  auto& btnObj = g.w().CreateObject("Race");
  auto& btn = g.w().AddComponent<eng::ControlButton>(btnObj);
  btn.role = "race";
  auto& holder = g.Add<car::BtnPressed>(g.w().CreateObject("Holder"));
  holder.racebtn = &btn;
  g.Until(0.95);
  EXPECT_FALSE(btn.pressed);
  g.Until(1.05);
  EXPECT_TRUE(btn.pressed);
  EXPECT_EQ(eng::Controls(g.w()).throttle, 1);  // a held race control is full throttle
  g.Until(3);
  EXPECT_TRUE(btn.pressed);  // nothing releases it
  EXPECT_EQ(g.Get("BtnPressed.racebtn.pressed"), "true");
}

TEST(VehicleAutomaticGear, FollowsTheDriftChoice) {
  struct Case {
    int32_t modesel;  // 0: absent
    bool before, after;
  };
  const Case cases[] = {{6, true, false}, {6, false, false}, {5, false, true}, {0, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    Garage g;
    if (c.modesel) g.prefs.SetInt(progress::kModesel, c.modesel);
    g.InDriftLevel();
    g.w().Destroy(g.car);  // a fresh car starts under the case's flag
    eng::VehicleSettings::automaticGear = c.before;
    auto& o = g.w().CreateObject("Car2");
    g.w().AddComponent<CarController>(o);
    g.Frames(2);
    EXPECT_EQ(eng::VehicleSettings::automaticGear, c.after) << "Modesel " << c.modesel;
  }
}

TEST(VehicleDriftCamera, SitsAtTheGearsAngles) {
  Garage g;
  g.prefs.SetInt(progress::kModesel, 6);
  g.InDriftLevel();
  auto& camObj = g.w().CreateObject("Cam");
  auto& cam = g.w().AddComponent<eng::ChaseCamera>(camObj);
  cam.target = &g.car;
  const struct {
    int32_t gear;
    float x;
  } table[] = {{2, -120}, {3, -110}, {4, -90}, {5, -70}, {0, -130}, {1, -130}, {-1, -130}};
  for (auto [gear, x] : table) {
    g.ctl.gear = gear;
    cam.Orbit(200, 100);  // a drag does not stay
    g.Frames(1);
    EXPECT_EQ(cam.orbitX, x) << "gear " << gear;
    EXPECT_EQ(cam.orbitY, -5) << "gear " << gear;
  }
  // Gear 2 sets the damping to 0.3, and it stays when the gear moves on.
  Garage d;
  d.prefs.SetInt(progress::kModesel, 6);
  d.InDriftLevel();
  auto& c2 = d.w().AddComponent<eng::ChaseCamera>(d.w().CreateObject("Cam"));
  d.ctl.gear = 2;
  d.Frames(1);
  EXPECT_FLOAT_EQ(c2.TPSRotationDamping, 0.3f);
  d.ctl.gear = 3;
  d.Frames(1);
  EXPECT_EQ(c2.orbitX, -110);
  EXPECT_FLOAT_EQ(c2.TPSRotationDamping, 0.3f);
}

TEST(VehicleDriftCamera, OutsideDriftThePlayerOrbitsAndAReversalResetsTheOrbit) {
  Garage g;
  g.prefs.SetInt(progress::kModesel, 5);
  auto& cam = g.w().AddComponent<eng::ChaseCamera>(g.w().CreateObject("Cam"));
  g.ctl.gear = 2;
  g.ctl.speedKmh = 20;
  g.Frames(1);
  cam.Orbit(100, 40);
  g.Frames(1);
  EXPECT_FLOAT_EQ(cam.orbitX, 25);
  EXPECT_FLOAT_EQ(cam.orbitY, 10);
  EXPECT_FLOAT_EQ(cam.TPSRotationDamping, 0.7f);
  g.ctl.speedKmh = -8;  // now backing up: the view turns round, the orbit drops
  g.Frames(1);
  EXPECT_EQ(cam.direction, -1);
  EXPECT_EQ(cam.orbitX, 0);
  EXPECT_EQ(cam.orbitY, 0);
  // The camera looks at the car from its back end, now the front.
  EXPECT_GT(cam.object().position().z, g.car.position().z);
}

namespace {

struct Selector : Garage {
  eng::GearSelector& sel = w().AddComponent<eng::GearSelector>(w().CreateObject("Selector"));
  eng::AudioSource& click = w().AddComponent<eng::AudioSource>(w().CreateObject("Click"));
  eng::AudioSource& beep = w().AddComponent<eng::AudioSource>(w().CreateObject("Beep"));
  Selector() {
    click.playOnEnable = false;
    beep.SetEnabled(false);
    sel.GearShifSound = &click;
    sel.ReverseSound = &beep;
    ctl.gear = 3;
    ctl.neutralGear = true;
    prefs.SetInt(progress::kModesel, 6);  // manual gears: the box would shift down from gear 3 at idle
    InDriftLevel();
    Frames(1);
    clicks0 = click.plays;
    beeps0 = beep.plays;
  }
  int clicks() const { return click.plays - clicks0; }
  int beeps() const { return beep.plays - beeps0; }
  int clicks0 = 0, beeps0 = 0;
};

}  // namespace

TEST(VehicleGearSelector, RoundsItsValueUpToAPosition) {
  const struct {
    float value;
    int32_t direction;
  } cases[] = {{0.3f, 1}, {0.5f, 1}, {0.01f, 1}, {0.51f, 2}, {1.0f, 2}, {0.0f, 0}};
  for (auto [v, dir] : cases) EXPECT_EQ(car::GearDirectionOf(v), dir) << v;

  Selector s;  // neutral: only the click, the car keeps its gear
  s.sel.SetValue(0.3f);
  EXPECT_EQ(s.sel.gearDirection, 1);
  EXPECT_EQ(s.clicks(), 1);
  EXPECT_FALSE(s.beep.enabled());
  EXPECT_FALSE(eng::GearSelector::reverse);
  EXPECT_TRUE(s.ctl.semiAutomaticGear);
  EXPECT_FALSE(s.ctl.neutralGear);
  s.Frames(30);
  EXPECT_EQ(s.ctl.gear, 3);
}

TEST(VehicleGearSelector, ReverseAndBackToDrive) {
  Selector s;
  s.sel.SetValue(1);
  EXPECT_EQ(s.sel.gearDirection, 2);
  EXPECT_TRUE(eng::GearSelector::reverse);
  EXPECT_TRUE(s.beep.enabled());
  EXPECT_EQ(s.beeps(), 1);  // switched on, it starts its clip
  s.Frames(30);
  EXPECT_EQ(s.ctl.gear, -1);
  s.Run("set GearSelector.value 0");  // a move from outside counts at the next frame
  s.Frames(1);
  EXPECT_EQ(s.sel.gearDirection, 0);
  EXPECT_FALSE(eng::GearSelector::reverse);
  EXPECT_FALSE(s.beep.enabled());
  EXPECT_EQ(s.clicks(), 2);
  s.Frames(30);
  EXPECT_EQ(s.ctl.gear, 0);
  EXPECT_EQ(s.Get("GearSelector.reverse"), "false");
}

TEST(VehicleGearSelector, DoesNothingWithoutAPlayerCar) {
  Selector s;
  s.car.SetActive(false);
  s.sel.SetValue(1);
  EXPECT_EQ(s.sel.gearDirection, 0);
  EXPECT_EQ(s.clicks(), 0);
  EXPECT_FALSE(eng::GearSelector::reverse);
  EXPECT_FALSE(s.ctl.semiAutomaticGear);
}

TEST(VehicleGearSetting, ShiftsADrivenCarWhoseEngineIsSetFromAScript) {
  physics_test::SceneHarness h;
  h.Run("scene 0");
  h.Run("pref Modesel 6");  // manual gears, as in the drift levels
  h.w().AddComponent(h.w().CreateObject("DriftLevel"), *app::GameRegistry().Find<Drift_Mode>());
  auto& car = h.Obj("Car");
  h.w().AddComponent(car, *app::GameRegistry().Find<car::GearSetting>());
  h.Frames(10);
  h.Run("set CarController.gear 4\nset CarController.rpm 7000\nstep\nexpect get CarController.gear == 5");
  h.Run("set CarController.rpm 6800\nstep\nexpect get CarController.rpm == 6800");
  h.Frames(30);
  EXPECT_LT(h.Car().rpm, 3000);  // the engine is the car's own again
  EXPECT_EQ(h.Car().gear, 5);
}

// "Modesel" keeps 6 after a drift level; the parking level played next still
// has the automatic box and a chase camera the player can orbit.
TEST(VehicleDriftScope, AParkingLevelAfterADriftLevelDrivesAsBefore) {
  testing_support::WorldHarness h;
  h.Run("pref CarSelect 1\npref Modesel 6\nset MainMenu.drift_levelno 2\nset DrivingScene.route 1\nscene 7\nstep 3");
  EXPECT_EQ(h.Run("get VehicleSettings.automaticGear"), "false\n");
  EXPECT_EQ(h.Run("get ChaseCamera.orbitX"), "-130\n");
  EXPECT_EQ(h.Run("get CarController.drift"), "true\n");  // drift handling, too

  h.Run("set MainMenu.LevelNo 1\nscene 2\nwait 5.2\nstep 3");
  EXPECT_EQ(h.Run("pref Modesel"), "6\n");
  EXPECT_EQ(h.Run("get VehicleSettings.automaticGear"), "true\n");
  EXPECT_EQ(h.Run("get ChaseCamera.orbitX"), "0\n");
  EXPECT_EQ(h.Run("get ChaseCamera.orbitY"), "0\n");
  EXPECT_EQ(h.Run("get CarController.drift"), "false\n");
}

// Seen at each drift angle on a 16:9 screen, the whole car (nose to tail) sits
// in the free middle between the steering wheel (its right edge at 450 of
// 1280 px) and the gear lever (its left edge at 770).
TEST(VehicleDriftCamera, FramesTheCarBetweenTheControls) {
  Garage g;
  g.prefs.SetInt(progress::kModesel, 6);
  g.InDriftLevel();
  auto& camObj = g.w().CreateObject("Cam");
  auto& cam = g.w().AddComponent<eng::ChaseCamera>(camObj);
  cam.target = &g.car;
  const float tanHalf = std::tan(60.0f * 3.14159265f / 360), aspect = 1280.0f / 720;
  for (int32_t gear : {0, 2, 3, 4, 5}) {
    g.ctl.gear = gear;
    g.Frames(240);  // the damped view settles on its angle
    const eng::Vec3 eye = camObj.position(), fwd = camObj.rotation() * eng::Vec3{0, 0, 1},
                    right = camObj.rotation() * eng::Vec3{1, 0, 0};
    for (float end : {-2.3f, 2.3f}) {
      const eng::Vec3 d = g.car.position() + g.car.forward() * end + eng::Vec3{0, 0.7f, 0} - eye;
      const float px = 640 + 640 * (eng::Dot(d, right) / eng::Dot(d, fwd)) / (tanHalf * aspect);
      EXPECT_GT(px, 450) << "gear " << gear << (end > 0 ? " nose" : " tail") << " under the wheel";
      EXPECT_LT(px, 770) << "gear " << gear << (end > 0 ? " nose" : " tail") << " under the gear lever";
    }
  }
}
