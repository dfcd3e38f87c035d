// Every screen a player meets, laid out at each shape a phone or a window
// has: every shown text and button is inside the screen, and no shown text
// is drawn on top of another text's panel so it can be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#if PARKING_HAS_FRONT
#include "level/park_moment.h"
#include "platform/front/render/view.h"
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

// The level's roadside sign, seen from the start's chase view, is drawn clear
// of every HUD text and control at every shape, the timer column's above all:
// the board's corners as the screen's camera puts them (the view keeps
// 16:9's sides on squarer screens, so there the column reaches down over it).
TEST_F(ScreenShapes, TheLevelSignStandsClearOfTheHudInTheStartView) {
  for (int scene : {2, 3, 4, 5, 6}) {
    SCOPED_TRACE(testing::Message() << "scene " << scene);
    testing_support::WorldHarness w;
    w.prefs.SetInt("CarSelect", 1);
    w.Run("set MainMenu.LevelNo 3\nset MainMenu.Multi_levelno 3\nscene " + std::to_string(scene) + "\nwait 6");
    const eng::Object* signs = w.world().Find("LevelSigns");
    ASSERT_NE(signs, nullptr);
    const eng::Object* board = nullptr;
    for (const eng::Object* s : signs->children())
      if (s->activeInHierarchy()) board = s->FindChild("Board");
    ASSERT_NE(board, nullptr);
    level::TopCamera top;
    const eng::Object* cam = top.Find(w.world());
    ASSERT_NE(cam, nullptr);
    for (const Shape& s : kShapes) {
      const float aspect = float(s.w) / float(s.h);
      const float ty = std::tan(front::ScreenFov(cam->Get<eng::Camera>()->fov, aspect) * 3.14159265f / 360);
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (float cx : {-0.75f, 0.75f})
        for (float cy : {-0.5f, 0.5f})
          for (float cz : {-0.15f, 0.15f}) {
            const eng::Vec3 p = board->position() + board->rotation() * eng::Vec3{cx, cy, cz};
            const eng::Vec3 v = cam->rotation().Inverse() * (p - cam->position());
            ASSERT_GT(v.z, 1.0f) << "the sign is ahead of the camera";
            const float sx = s.w * (0.5f + 0.5f * v.x / (v.z * ty * aspect));
            const float sy = s.h * (0.5f - 0.5f * v.y / (v.z * ty));
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
          }
      EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= s.w && y1 <= s.h) << s.name << ": the sign is off the screen";
      const float gap = 0.02f * s.w;  // not touching either: it would read as part of the HUD
      const front::PixelRect sign{x0 - gap, y0 - gap, x1 - x0 + 2 * gap, y1 - y0 + 2 * gap};
      for (const front::Widget& wd : front::CollectWidgets(w.world(), s.w, s.h)) {
        const eng::Object* o = wd.object;
        const auto* t = o->Get<eng::Text>();
        const bool text = t && t->enabled() && !t->text.empty();
        const bool control = o->Get<eng::Button>() || o->Get<eng::ControlButton>() || o->Get<eng::GearSelector>() ||
                             o->Get<eng::SteeringWheel>() || o->Get<eng::Joystick>() ||
                             (o->Get<eng::Image>() && o->Get<eng::Image>()->picture == "heart");
        if ((text || control) && Overlap(sign, wd.rect))
          ADD_FAILURE() << s.name << ": the sign at " << x0 << "," << y0 << " " << sign.w << "x" << sign.h
                        << " is behind " << o->name() << " at " << wd.rect.x << "," << wd.rect.y;
      }
    }
  }
}

}  // namespace
#endif
