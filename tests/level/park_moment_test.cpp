// The park and the fail as moments, and the lit bay, on the shipped scenes:
// the show plays inside the completion's own waits, which keep their times.
#include "level/park_moment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/bay_beacon.h"
#include "level/level_controller.h"
#include "platform/engine/components.h"
#include "support/fixtures.h"

namespace {

using testing_support::WorldHarness;

constexpr double kFrame = 1.0 / 60;

ParkMoment& Moment(WorldHarness& h) {
  const eng::TypeInfo* t = h.world().registry().Find<ParkMoment>();
  auto* m = t ? static_cast<ParkMoment*>(h.world().LiveInstance(*t)) : nullptr;
  if (!m) throw std::runtime_error("no ParkMoment in the scene");
  return *m;
}

// The first object of that name, shown or not.
eng::Object& Named(WorldHarness& h, const char* name) {
  for (const auto& o : h.world().objects())
    if (!o->destroyed() && o->name() == name) return *o;
  throw std::runtime_error(std::string("no ") + name);
}

eng::Object& Car(WorldHarness& h) {
  eng::Object* o = h.world().FindWithTag("Player");
  if (!o) throw std::runtime_error("no car");
  return *o;
}

// The shown level's bay.
eng::Object& Bay(WorldHarness& h) {
  for (eng::Object* f : h.world().FindAllWithTag("Finish"))
    if (f->activeInHierarchy() && f->Get<eng::GroundMarking>()) return *f;
  throw std::runtime_error("no bay");
}

// Stands the car square in its bay and parks it there: a three-star park.
void ParkInBay(WorldHarness& h) {
  eng::Object& bay = Bay(h);
  Car(h).SetPosition(bay.position() + eng::Vec3{0, 0.5f, 0});
  Car(h).SetRotation(bay.rotation());
  h.Run("contact enter Finish\nstep");
}

// When each part of the show first happened, in seconds from the completion's start.
struct Timeline {
  double hudGone = -1, star[3] = {-1, -1, -1}, banner = -1, panel = -1, rowGone = -1;
  int chimes = 0;
};

Timeline Watch(WorldHarness& h, double seconds) {
  Timeline t;
  ParkMoment& pm = Moment(h);
  const double t0 = pm.StartedAt();
  eng::AudioSource* chime = pm.chime.get();
  const int plays0 = chime ? chime->plays : 0;
  eng::Object& banner = Named(h, "CompleteText");
  eng::Object& panel = Named(h, "CompletePanel");
  eng::Object& row = Named(h, "ParkStars");
  bool rowSeen = false;
  while (h.world().time().time - t0 < seconds) {
    const double now = h.world().time().time - t0;
    if (t.hudGone < 0 && !pm.hud->activeInHierarchy()) t.hudGone = now;
    for (int k = 0; k < 3; ++k)
      if (t.star[k] < 0 && pm.filled > k) t.star[k] = now;
    if (t.banner < 0 && banner.activeInHierarchy()) t.banner = now;
    if (t.panel < 0 && panel.activeInHierarchy()) t.panel = now;
    rowSeen = rowSeen || row.activeInHierarchy();
    if (rowSeen && t.rowGone < 0 && !row.activeInHierarchy()) t.rowGone = now;
    h.Run("step");
  }
  t.chimes = chime ? chime->plays - plays0 : 0;
  return t;
}

// Order and timing of the show against the completion's waits (2.3 s to
// "PARKED!", 2.3 s more to the panel), with and without the sound on, and
// after an ad break's pop-up.
TEST(ParkMoment, PlaysInsideTheCompletionsOwnTimes) {
  struct Case {
    const char* what;
    const char* setup;
    int sound;
    bool adBreak;
  } cases[] = {
      {"Easy, sound on", "pref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.1", 0, false},
      {"Crismis, sound off", "pref mode 3\nset MainMenu.LevelNo 7\nscene 4\nstep", 1, false},
      {"Easy, after the ad break", "pref adscount 4\npref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.1", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldHarness h;
    h.Run("pref CarSelect 1\npref Sound " + std::to_string(c.sound) + "\n" + c.setup + "\nwait 0.5");
    ParkMoment& pm = Moment(h);
    ParkInBay(h);
    if (c.adBreak) {
      h.Run("wait 3");
      EXPECT_FALSE(pm.showing) << "the show waits for the pop-up";
      EXPECT_TRUE(pm.hud->activeInHierarchy());
      h.Run("press Continue\nstep");
    }
    ASSERT_TRUE(pm.showing);
    Timeline t = Watch(h, 5.0);
    EXPECT_NEAR(t.banner, 2.3, 1.5 * kFrame) << "PARKED! keeps its time";
    EXPECT_NEAR(t.panel, 4.6, 1.5 * kFrame) << "the panel keeps its time";
    EXPECT_GT(t.hudGone, 0);
    EXPECT_LE(t.hudGone, pm.fadeSeconds + 2 * kFrame) << "the HUD fades first";
    ASSERT_EQ(pm.filled, 3) << "a park square in the bay fills every star";
    for (int k = 0; k < pm.filled; ++k) {
      EXPECT_NEAR(t.star[k], pm.firstStar + pm.starEvery * k, 1.5 * kFrame) << "star " << k + 1;
      EXPECT_LT(t.star[k], t.banner) << "star " << k + 1 << " fills before PARKED!";
    }
    EXPECT_EQ(t.chimes, c.sound == 0 ? pm.filled : 0) << "a chime a star, only with the sound on";
    EXPECT_NEAR(t.rowGone, t.panel, 1.5 * kFrame) << "the show's stars give way to the panel's";
  }
}

// The completion camera starts where the player's view was and its move ends
// on the parked car.
TEST(ParkMoment, TheCameraGlidesFromThePlayersViewOntoTheCar) {
  WorldHarness h;
  h.Run("pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.6");
  eng::Object& comp = Named(h, "CompCam1");
  // The view the player had: the top camera before the park.
  const eng::Object* chase = nullptr;
  for (const auto& o : h.world().objects())
    if (auto* c = o->Get<eng::Camera>(); c && o->activeInHierarchy() && c->target.empty() && o.get() != &comp)
      if (!chase || c->depth > chase->Get<eng::Camera>()->depth) chase = o.get();
  ASSERT_TRUE(chase);
  const eng::Vec3 before = chase->position();
  h.Run("contact enter Finish\nstep\nstep");
  ASSERT_TRUE(comp.activeInHierarchy());
  EXPECT_LT(eng::Length(comp.position() - before), 0.5f) << "the move starts at the player's view";
  h.Run("wait 2.2");
  const eng::Vec3 end = comp.position();
  h.Run("wait 0.5");
  EXPECT_LT(eng::Length(comp.position() - end), 1e-3f) << "the move has ended";
  EXPECT_GT(eng::Length(end - before), 2.0f) << "the camera did not move";
  const eng::Vec3 toCar = eng::Normalized(Car(h).position() - end);
  EXPECT_GT(eng::Dot(comp.rotation() * eng::Vec3{0, 0, 1}, toCar), 0.98f) << "it ends looking at the car";
}

// The fail panel names what lost the level, also when the car has rolled
// out of the zone in the 2 s before the fail; each zone wears its own look.
TEST(ParkMoment, TheFailPanelSaysWhatLostTheLevel) {
  struct Case {
    const char* what;
    const char* setup;
    const char* look;  // a piece of the zone's look, or null: no zone
    const char* reason;
  } cases[] = {
      {"Easy water", "pref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.1", "Shore", "IN THE WATER!"},
      {"Crismis ice", "pref mode 3\nset MainMenu.LevelNo 13\nscene 4\nstep", "Shore", "IN THE WATER!"},
      {"Arcade hole", "pref mode 4\nset MainMenu.LevelNo 1\nscene 5\nstep", "Edge", "INTO A HOLE!"},
      {"Rival road works", "pref mode 6\nset MainMenu.LevelNo 1\nscene 6\nstep", "Board", "INTO THE ROAD WORKS!"},
      {"Easy, three hits", "pref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.1", nullptr, "OUT OF CHANCES!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldHarness h;
    h.Run(std::string("pref CarSelect 1\n") + c.setup + "\nstep 3");
    eng::Object& car = Car(h);
    if (c.look) {
      const eng::Object* lvl = level::Referee::current->ShownLevel();
      ASSERT_TRUE(lvl);
      eng::Object* zone = nullptr;
      for (eng::Object* f : h.world().FindAllWithTag("fail"))
        for (const eng::Object* p = f; p && !zone; p = p->parent())
          if (p == lvl) zone = f;
      ASSERT_TRUE(zone) << "the level has no fail zone";
      EXPECT_TRUE(zone->FindChild(c.look)) << "the zone has no " << c.look;
      auto* flat = zone->Get<eng::MeshRenderer>();
      EXPECT_TRUE(!flat || !flat->enabled()) << "the flat patch still shows";
      if (std::string(c.look) == "Shore") {
        // Its ripples are curved and broken, and drift: not a bay's straight lines.
        std::vector<eng::Object*> ripples;
        for (eng::Object* o : zone->children())
          if (o->name() == "Ripple") ripples.push_back(o);
        ASSERT_FALSE(ripples.empty());
        const eng::Vec3 was = ripples.front()->localPosition();
        for (const eng::Object* r : ripples) {
          ASSERT_GE(r->children().size(), 2u) << "a ripple in one piece";
          auto along = [](const eng::Object* d) { return d->localRotation() * eng::Vec3{1, 0, 0}; };
          EXPECT_LT(eng::Dot(along(r->children().front()), along(r->children().back())), 0.98f) << "a straight ripple";
        }
        h.Run("wait 0.5");
        EXPECT_GT(eng::Length(ripples.front()->localPosition() - was), 0.01f) << "the ripples stand still";
      }
      const eng::Vec3 start = car.position();
      car.SetPosition(zone->position());
      h.Run("step\ncontact enter fail\nstep");
      car.SetPosition(start);  // rolled back out before the fail comes
      h.Run("wait 2.2");
    } else {
      h.Run("contact begin Hurdle\ncontact begin Hurdle\ncontact begin Hurdle\nstep 2");
    }
    ASSERT_TRUE(Named(h, "FailPanel").activeInHierarchy());
    EXPECT_EQ(Moment(h).reason->text, c.reason);
  }
}

// The bay is lit from the start, the arrow over the car points to it while
// it is off the screen, and the park turns the bay green.
// The list of camera objects is kept between frames: a camera that comes,
// goes, hides or gains its component later must still be seen at once.
TEST(TopCamera, FollowsCamerasThatComeGoAndChange) {
  WorldHarness h;
  eng::World& w = h.world();
  level::TopCamera top;
  EXPECT_EQ(top.Find(w), nullptr);
  eng::Object& low = w.CreateObject("Low");
  w.AddComponent<eng::Camera>(low).depth = 0;
  EXPECT_EQ(top.Find(w), &low);
  eng::Object& high = w.CreateObject("High");
  auto& hc = w.AddComponent<eng::Camera>(high);
  hc.depth = 5;
  EXPECT_EQ(top.Find(w), &high);
  hc.target = "mirror";  // drawn into a picture, not on the screen
  EXPECT_EQ(top.Find(w), &low);
  hc.target.clear();
  high.SetActive(false);
  EXPECT_EQ(top.Find(w), &low);
  high.SetActive(true);
  EXPECT_EQ(top.Find(w), &high);
  // An object already there that is given a camera afterwards.
  eng::Object& later = w.CreateObject("Later");
  EXPECT_EQ(top.Find(w), &high);
  w.AddComponent<eng::Camera>(later).depth = 9;
  EXPECT_EQ(top.Find(w), &later);
  // Destroyed: gone before and after the end of the frame frees it.
  w.Destroy(later);
  EXPECT_EQ(top.Find(w), &high);
  h.Frames(1);
  EXPECT_EQ(top.Find(w), &high);
}

TEST(BayBeacon, LightsTheBayPointsToItAndTurnsGreenOnThePark) {
  WorldHarness h;
  h.Run("pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 3\nscene 2\nwait 5.6");
  const eng::TypeInfo* t = h.world().registry().Find<BayBeacon>();
  auto& beacon = *static_cast<BayBeacon*>(h.world().LiveInstance(*t));
  EXPECT_EQ(beacon.bays, 1);
  eng::Object* bay = &Bay(h);
  EXPECT_TRUE(bay->FindChild("GlowColumn") && bay->FindChild("GlowLine"));
  EXPECT_FALSE(beacon.arrowShown) << "the bay is ahead, in view";

  // Facing away from the bay, once the chase camera has come round.
  eng::Object& car = Car(h);
  car.SetRotation(eng::Quat::AxisAngle({0, 1, 0}, 180) * car.rotation());
  h.Run("wait 1.5");
  ASSERT_TRUE(beacon.arrowShown);
  eng::Object& arrow = Named(h, "BayArrow");
  eng::Vec3 to = bay->position() - car.position();
  to.y = 0;
  EXPECT_GT(eng::Dot(arrow.rotation() * eng::Vec3{0, 0, 1}, eng::Normalized(to)), 0.99f);

  h.Run("contact enter Finish\nstep 2");
  EXPECT_FALSE(beacon.arrowShown) << "no arrow once parked";
  const eng::Color green = bay->Get<eng::GroundMarking>()->color;
  EXPECT_GT(green.g, 0.9f);
  EXPECT_LT(green.r, 0.5f);

  // The light column fades as the screen's camera comes near it and is gone
  // close by (it would cover the screen); the outline stays.
  eng::Object& cam = h.world().CreateObject("NearCamera");
  h.world().AddComponent<eng::Camera>(cam).depth = 99;
  eng::Object* column = bay->FindChild("GlowColumn");
  const struct {
    float metres;
    bool shown;
    float fadeAbove, fadeBelow;
  } cases[] = {{20, true, 0.99f, 1.01f}, {8.5f, true, 0.1f, 0.9f}, {1, false, -1, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.metres);
    cam.SetPosition(bay->position() + eng::Vec3{c.metres, 3, 0});
    h.Run("step 2");
    EXPECT_EQ(column->activeSelf(), c.shown);
    const float fade = column->Get<BayGlow>()->fade;
    EXPECT_GT(fade, c.fadeAbove);
    EXPECT_LT(fade, c.fadeBelow);
    EXPECT_TRUE(bay->FindChild("GlowLine")->activeSelf());
  }
}

}  // namespace

namespace {

// The chances show as hearts: three at the start, one goes at each hit.
TEST(ChanceIcons, OneHeartGoesAtEachHit) {
  testing_support::WorldHarness h;
  h.Run("pref CarSelect 1\npref mode 4\nset MainMenu.LevelNo 1\nscene 5\nstep 2");
  const auto hearts = [&] {
    int n = 0;
    for (const auto& o : h.world().objects())
      if (o->name().rfind("Heart", 0) == 0 && o->activeInHierarchy()) ++n;
    return n;
  };
  EXPECT_EQ(hearts(), 3);
  for (int left : {2, 1}) {
    h.Run("contact begin Hurdle\nstep");
    EXPECT_EQ(hearts(), left);
  }
}

}  // namespace
