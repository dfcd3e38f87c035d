/*
 * Checks when the forward and rear parking sensors show or hide the mirror view, a camera plus its
 * frame. The first two tests load a small scene, set the view and GearSelector::reverse by hand,
 * send a trigger contact straight to a sensor and read the result back. The selector is static and
 * not part of a scene, so what a load does to it has a test of its own. The last test scripts
 * whole levels to cover the panels.
 */
#include <gtest/gtest.h>

#include "car/mechanics_support.h"
#include "platform/vehicle/vehicle.h"

namespace {

using mechanics_test::MechanicsWorld;

// Holds references into the loaded scene, so a View is good only until the next load; call ViewOf
// again after one.
struct View {
  eng::Camera& cam;
  eng::Object& mirror;
  void Set(bool on) {
    cam.SetEnabled(on);
    mirror.SetActive(on);
  }
  bool Shown() const {
    EXPECT_EQ(cam.enabled(), mirror.activeSelf()) << "camera and frame go together";
    return cam.enabled();
  }
};

View ViewOf(MechanicsWorld& w) { return {*w.Obj("FrontCam").Get<eng::Camera>(), w.Obj("mirror")}; }

// The rules of the forward and rear sensors, event by event.
TEST(MechanicsCameras, SensorRules) {
  enum Kind { kStay, kExit };
  // `before` and `after` are the view's state around the event. Equal values mean the event leaves
  // it alone: going forward, a "cars" stay keeps a hidden view hidden and a shown one shown, while
  // in reverse even an "Untagged" stay makes the forward sensor hide it.
  struct Row {
    const char* sensor;
    bool reverse;
    Kind kind;
    const char* tag;
    bool before, after;
    bool reverseAfter;
  } rows[] = {
      {"FrontSensor", false, kStay, "Hurdle", false, true, false},
      {"FrontSensor", false, kStay, "Finish", false, true, false},
      {"FrontSensor", false, kStay, "cars", false, false, false},
      {"FrontSensor", false, kStay, "cars", true, true, false},
      {"FrontSensor", true, kStay, "Hurdle", true, false, true},
      {"FrontSensor", true, kStay, "Untagged", true, false, true},
      {"FrontSensor", false, kExit, "Hurdle", true, false, false},
      {"FrontSensor", false, kExit, "Finish", true, true, false},
      {"FrontSensor", true, kExit, "Finish", true, true, true},
      {"RearSensor", true, kStay, "Hurdle", false, true, true},
      {"RearSensor", false, kStay, "Hurdle", false, false, false},
      {"RearSensor", false, kStay, "Hurdle", true, true, false},
      {"RearSensor", true, kStay, "Finish", false, false, true},
      {"RearSensor", true, kExit, "Hurdle", true, false, false},  // clears reverse though the selector stays
      {"RearSensor", true, kExit, "Finish", true, true, true},
  };
  MechanicsWorld w("sensors_arcade");
  View view = ViewOf(w);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.sensor) + (r.kind == kStay ? " stay " : " exit ") + r.tag +
                 (r.reverse ? " reversing" : " forward"));
    eng::Object& other = w.world().CreateObject("Other");
    other.SetTag(r.tag);
    // One world serves all the rows, so each sets the view and the selector itself instead of
    // inheriting what the previous row left.
    view.Set(r.before);
    eng::GearSelector::reverse = r.reverse;
    w.world().SendContact(r.kind == kStay ? eng::World::Contact::TriggerStay : eng::World::Contact::TriggerExit,
                          w.Obj(r.sensor), other);
    EXPECT_EQ(view.Shown(), r.after);
    EXPECT_EQ(eng::GearSelector::reverse, r.reverseAfter);
    w.world().Destroy(other);
    w.Frame();
  }
}

// Each forward sensor watches its own mode's handler: once that car is parked
// on a finish volume, the sensor hides the view and retires; the rear sensor
// keeps working. A park left over from an earlier level does not retire it.
TEST(MechanicsCameras, ForwardSensorRetiresWhenItsModeParks) {
  struct Mode {
    const char* scene;
    const char* handler;
  } modes[] = {{"sensors_easy", "ParkingE"},
               {"sensors_fun", "ParkingF"},
               {"sensors_crismis", "ParkingCrismis"},
               {"sensors_arcade", "Arcadeparking"}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.scene);
    MechanicsWorld w(m.scene);
    View view = ViewOf(w);
    eng::Object& front = w.Obj("FrontSensor");
    auto setParked = [&](const Mode& mode, bool on) {
      w.h.Run(std::string("set ") + mode.handler + ".Parked " + (on ? "true" : "false"));
    };
    // Addresses tell the modes apart, as `other` and `m` both refer into `modes`. With
    // sensors_easy under test, ParkingE is lowered and the other three are raised, so a sensor
    // watching the wrong handler would retire here.
    for (const Mode& other : modes) setParked(other, &other != &m);
    view.Set(true);
    w.Frames(2);
    EXPECT_TRUE(front.activeSelf()) << "another mode's park";
    setParked(m, true);
    w.Frame();
    EXPECT_FALSE(front.activeSelf());
    EXPECT_FALSE(view.Shown());
    eng::Object& hurdle = w.world().CreateObject("Hurdle");
    hurdle.SetTag("Hurdle");
    eng::GearSelector::reverse = true;
    w.world().SendContact(eng::World::Contact::TriggerStay, w.Obj("RearSensor"), hurdle);
    EXPECT_TRUE(view.Shown()) << "the rear sensor still works";

    // The next level of the mode, with `Parked` still up from this one.
    eng::GearSelector::reverse = false;
    w.h.Run(std::string("scene ") + m.scene + "\nstep 3");
    // Looked up afresh because `front` belongs to the scene before the load.
    eng::Object& again = w.Obj("FrontSensor");
    EXPECT_TRUE(again.activeSelf());
    eng::Object& hurdle2 = w.world().CreateObject("Hurdle");
    hurdle2.SetTag("Hurdle");
    w.world().SendContact(eng::World::Contact::TriggerStay, again, hurdle2);
    EXPECT_TRUE(ViewOf(w).Shown());
    // Parked outlasts a scene load, so all four flags are lowered before the next mode.
    for (const Mode& other : modes) setParked(other, false);
  }
}

// Reverse lives across scene loads; only Easy Parking's sensor clears it.
TEST(MechanicsCameras, ReverseSurvivesALoadExceptInEasyParking) {
  struct Case {
    const char* scene;
    bool reverseAfter;
  } cases[] = {{"sensors_fun", true}, {"sensors_crismis", true}, {"sensors_arcade", true}, {"sensors_easy", false}};
  MechanicsWorld w("props");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    eng::GearSelector::reverse = true;
    // The selector is raised again before each load, so a clear in one case cannot carry into the
    // next.
    w.h.Run(std::string("scene ") + c.scene + "\nstep 2");
    EXPECT_EQ(eng::GearSelector::reverse, c.reverseAfter);
  }
}

}  // namespace

namespace {

// The mirror shows only while the level is driven: not under the pause, fail
// or complete panels, and it comes back once play resumes.
TEST(MechanicsCameras, MirrorOnlyWhileTheLevelIsDriven) {
  // Under the pause panel a fresh Hurdle stay must not bring the mirror back, and after Resume
  // another contact is sent to show it. After Finish the rear sensor is tried before and after
  // reverse is raised, since reversing near a hurdle is what shows the view while driving.
  testing_support::WorldHarness h;
  h.Run(
      "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nwait 5.1\n"
      "contact stay Hurdle on FrontSensor\nexpect active mirror == 1\n"
      "press EasyParking.Pause\nstep\nexpect active mirror == 0\n"
      "contact stay Hurdle on FrontSensor\nexpect active mirror == 0\n"
      "press EasyParking.Resume\ncontact stay Hurdle on FrontSensor\nexpect active mirror == 1\n"
      "contact enter Finish\nstep\nexpect active mirror == 0\n"
      "contact stay Hurdle on RearSensor\nset GearSelector.reverse true\ncontact stay Hurdle on RearSensor\n"
      "expect active mirror == 0");

  // The mirror is first shown by a contact, so finding it hidden later means something. The 2.1 s
  // wait lets the fail panel come up.
  testing_support::WorldHarness failed;
  failed.Run(
      "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 5\nstep\n"
      "contact stay Hurdle on FrontSensor\nexpect active mirror == 1\n"
      "contact enter fail\nwait 2.1\nexpect active ArcadeMode.failPanel == 1\nexpect active mirror == 0");
}

}  // namespace
