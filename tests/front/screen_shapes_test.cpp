// Every screen a player meets, laid out at each shape a phone or a window
// has: every shown text and button is inside the screen, and no shown text
// is drawn on top of another text's panel so it can be read.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#if PARKING_HAS_FRONT
#include "platform/front/ui/layout.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

struct Shape {
  int w, h;
  const char* name;
};
constexpr Shape kShapes[] = {
    {800, 600, "4:3"}, {1024, 768, "4:3 tablet"}, {1280, 720, "16:9"}, {1560, 720, "19.5:9"}, {1600, 720, "20:9"},
};

class ScreenShapes : public ::testing::Test {
 protected:
  testing_support::WorldHarness h;
  void ExpectOnScreen(const std::string& where) {
    for (const Shape& s : kShapes)
      for (const front::Widget& wd : front::CollectWidgets(h.world(), s.w, s.h)) {
        auto* t = wd.object->Get<eng::Text>();
        auto* b = wd.object->Get<eng::Button>();
        bool text = t && t->enabled() && !t->text.empty();
        bool button = b && b->enabled() && b->pressable;
        if (!text && !button) continue;
        const front::PixelRect& r = wd.rect;
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.w + 0.5f && r.y + r.h <= s.h + 0.5f)
            << where << " at " << s.w << "x" << s.h << " (" << s.name
            << "): " << (text ? "'" + t->text + "'" : "a button") << " (" << wd.object->name() << ") at " << r.x << ","
            << r.y << " " << r.w << "x" << r.h << " is off the screen";
      }
  }
};

TEST_F(ScreenShapes, TheMenusScreensKeepEveryTextAndButtonOnTheScreen) {
  h.Run("scene 1");
  ExpectOnScreen("menu");
  h.Run("press MainMenu.Setting_btn");
  ExpectOnScreen("settings");
  h.Run("press MainMenu.SettingBack_btn\npress MainMenu.Drive_btn");
  ExpectOnScreen("series");
  h.Run("press MainMenu.parkingModebtn");
  ExpectOnScreen("parking modes");
  h.Run("scene 1\npress MainMenu.OpenGarage\nstep 3");
  ExpectOnScreen("garage");
  h.Run("scene 1\npress MainMenu.Shop_btn");
  ExpectOnScreen("store");
}

TEST_F(ScreenShapes, ALevelItsPausePanelAndTheQuizKeepEveryTextAndButtonOnTheScreen) {
  h.Run("scene 1\nset MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6");
  ExpectOnScreen("easy level");
  h.Run("press EasyParking.Pause");
  ExpectOnScreen("pause panel");
  h.Run("scene 1\nset MainMenu.LevelNo 2\nscene 5\nwait 4");
  ExpectOnScreen("arcade level");
  h.Run("scene 7\nwait 3");
  ExpectOnScreen("quiz");
}

bool Under(const eng::Object* o, const eng::Object* root);

bool Overlap(const front::PixelRect& a, const front::PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The front camera's picture (Easy 20) covers no control, no HUD text and
// no other control at any shape, and no two of the level's controls overlap.
TEST_F(ScreenShapes, NoControlCoversAnotherOrThePictureInPicture) {
  h.Run("pref CarSelect 1\nscene 1\nset MainMenu.LevelNo 20\npref mode 1\nscene 2\nwait 6");
  eng::Object* mirror = nullptr;
  for (const auto& o : h.world().objects())
    if (o->name() == "mirror" && o->GetInParent<eng::Canvas>() && o->parent()->activeInHierarchy()) mirror = o.get();
  ASSERT_TRUE(mirror);
  mirror->SetActive(true);
  // The parking sensor's readout too, as while something is in range.
  eng::Object* sensor = h.world().FindAny("Sensor");
  ASSERT_TRUE(sensor);
  sensor->SetActive(true);
  sensor->FindChild("Distance")->Get<eng::Text>()->text = "1.0 m";
  for (const Shape& s : kShapes) {
    const auto ws = front::CollectWidgets(h.world(), s.w, s.h);
    std::vector<const front::Widget*> taken;  // what a finger or an eye needs whole
    const front::Widget* pip = nullptr;
    for (const front::Widget& wd : ws) {
      const eng::Object* o = wd.object;
      if (o == mirror) pip = &wd;
      const auto* t = o->Get<eng::Text>();
      const bool control = o->Get<eng::Button>() || o->Get<eng::ControlButton>() || o->Get<eng::GearSelector>() ||
                           o->Get<eng::SteeringWheel>() || o->Get<eng::Joystick>();
      const bool text = t && !t->text.empty() && !o->parent()->Get<eng::Button>();
      if (control || text) taken.push_back(&wd);
    }
    ASSERT_TRUE(pip) << s.name;
    for (size_t i = 0; i < taken.size(); ++i) {
      EXPECT_FALSE(Overlap(pip->rect, taken[i]->rect))
          << s.name << ": the front camera's picture covers " << taken[i]->object->name();
      for (size_t j = i + 1; j < taken.size(); ++j) {
        const eng::Object *a = taken[i]->object, *b = taken[j]->object;
        const bool controls = !a->Get<eng::Text>() && !b->Get<eng::Text>();
        if (controls && Overlap(taken[i]->rect, taken[j]->rect))
          ADD_FAILURE() << s.name << ": " << a->name() << " and " << b->name() << " overlap";
      }
    }
  }
}

// The rival race's portrait and its lead line ("RIVAL AHEAD") cover no text
// of the HUD and no control, at any shape.
TEST_F(ScreenShapes, TheRivalsPortraitAndLeadLineKeepClearOfTheHud) {
  h.Run("pref CarSelect 1\npref RivalSelection 2\nscene 1\nset MainMenu.LevelNo 1\npref mode 6\nscene 6\nwait 3");
  eng::Object* portrait = h.world().Find("Opponents");
  eng::Object* lead = h.world().Find("Lead");
  ASSERT_TRUE(portrait && lead);
  for (const Shape& s : kShapes) {
    const auto ws = front::CollectWidgets(h.world(), s.w, s.h);
    std::vector<const front::Widget*> race, hud;
    for (const front::Widget& wd : ws) {
      const eng::Object* o = wd.object;
      const auto* t = o->Get<eng::Text>();
      const bool text = t && !t->text.empty() && !o->parent()->Get<eng::Button>();
      const bool control = o->Get<eng::Button>() || o->Get<eng::ControlButton>() || o->Get<eng::GearSelector>() ||
                           o->Get<eng::SteeringWheel>() || o->Get<eng::Joystick>();
      if (Under(o, portrait) ? o->Get<eng::Image>() != nullptr : o == lead) race.push_back(&wd);
      else if (text || control) hud.push_back(&wd);
    }
    ASSERT_GE(race.size(), 2u) << s.name << ": the portrait or the lead line is not drawn";
    for (const front::Widget* r : race)
      for (const front::Widget* o : hud)
        EXPECT_FALSE(Overlap(r->rect, o->rect))
            << s.name << ": " << r->object->name() << " covers " << o->object->name();
  }
}

// A panel's dim: its own picture, or the backdrop it lays first.
const eng::Object* DimOf(const eng::Object& panel) {
  if (panel.Get<eng::Image>()) return &panel;
  const eng::Object* b = panel.FindChild("Backdrop");
  return b && b->Get<eng::Image>() ? b : nullptr;
}

bool Under(const eng::Object* o, const eng::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Every panel of every level and of the quiz, shown on its own: its dim
// reaches the four corners at every shape, its buttons are on the screen and
// apart, and nothing but the panel's own widgets is drawn over it (no
// control, HUD or portrait showing through).
TEST_F(ScreenShapes, EveryPanelsDimReachesTheFourCornersAndHidesWhatIsBehind) {
  struct Scene {
    const char* what;
    const char* setup;
    std::vector<const char*> panels;
  };
  const std::vector<const char*> level = {"PausePanel", "FailPanel", "CompletePanel", "Popup"};
  const Scene scenes[] = {
      {"easy", "set MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6", level},
      {"fun", "set MainMenu.LevelNo 1\npref mode 2\nscene 3\nwait 6", level},
      {"crismis", "set MainMenu.LevelNo 1\npref mode 3\nscene 4\nwait 1", level},
      {"arcade", "set MainMenu.LevelNo 1\npref mode 4\nscene 5\nwait 1", level},
      {"rival", "pref RivalSelection 2\nset MainMenu.LevelNo 1\npref mode 6\nscene 6\nwait 3", level},
      {"drift", "set MainMenu.drift_levelno 1\nset DrivingScene.route 1\nscene 7\nwait 1", level},
      {"quiz", "scene 7\nwait 1", {"Intro", "Quiz", "Pause", "Complete", "Fail"}},
      {"menu", "step 2", {"Settings Panel"}},
  };
  for (const Scene& sc : scenes) {
    testing_support::WorldHarness w;
    w.Run("pref CarSelect 1\nscene 1\n" + std::string(sc.setup));
    for (const char* name : sc.panels) {
      eng::Object* panel = nullptr;
      for (const auto& o : w.world().objects())
        if (!o->destroyed() && o->name() == name && o->GetInParent<eng::Canvas>()) panel = o.get();
      ASSERT_TRUE(panel) << sc.what << ": no " << name;
      const bool was = panel->activeSelf();
      panel->SetActive(true);
      const eng::Object* dim = DimOf(*panel);
      ASSERT_TRUE(dim) << sc.what << " " << name << ": no dim";
      for (const Shape& s : kShapes) {
        const std::string where = std::string(sc.what) + " " + name + " at " + s.name;
        const auto ws = front::CollectWidgets(w.world(), s.w, s.h);
        size_t at = ws.size();
        for (size_t i = 0; i < ws.size(); ++i)
          if (ws[i].object == dim) at = i;
        ASSERT_LT(at, ws.size()) << where << ": the dim is not drawn";
        const front::PixelRect& r = ws[at].rect;
        for (auto [cx, cy] : {std::pair{0.0f, 0.0f}, std::pair{s.w - 1.0f, 0.0f}, std::pair{0.0f, s.h - 1.0f},
                              std::pair{s.w - 1.0f, s.h - 1.0f}})
          EXPECT_TRUE(r.Contains(cx, cy)) << where << ": the dim stops short of the corner " << cx << "," << cy;
        // Its buttons are whole on the screen and clear of each other.
        std::vector<const front::Widget*> buttons;
        for (const front::Widget& wd : ws)
          if (Under(wd.object, panel) && wd.object->Get<eng::Button>()) buttons.push_back(&wd);
        for (size_t i = 0; i < buttons.size(); ++i) {
          const front::PixelRect& b = buttons[i]->rect;
          EXPECT_TRUE(b.x >= -0.5f && b.y >= -0.5f && b.x + b.w <= s.w + 0.5f && b.y + b.h <= s.h + 0.5f)
              << where << ": " << buttons[i]->object->name() << " is off the screen";
          for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(Overlap(b, buttons[j]->rect))
                << where << ": " << buttons[i]->object->name() << " and " << buttons[j]->object->name() << " overlap";
        }
        // The quiz's own two screens carry its counter over their backdrops.
        const bool screen = std::string(name) == "Intro" || std::string(name) == "Quiz";
        for (size_t i = at + 1; i < ws.size() && !screen; ++i) {
          const eng::Object* o = ws[i].object;
          if (Under(o, panel)) continue;
          const auto* img = o->Get<eng::Image>();
          const auto* txt = o->Get<eng::Text>();
          const bool drawn = (img && img->enabled() && img->color.a > 0.01f) ||
                             (txt && txt->enabled() && !txt->text.empty() && txt->color.a > 0.01f);
          EXPECT_FALSE(drawn) << where << ": " << o->name() << " shows over the dim";
        }
      }
      panel->SetActive(was);
    }
  }
}

}  // namespace
#endif
