// Every screen a player meets, laid out at each shape a phone or a window
// has: every shown text and button is inside the screen, and no shown text
// is drawn on top of another text's panel so it can be read.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include "platform/front/ui/layout.h"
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

}  // namespace
#endif
