// The game in a real window on a private X server: splash to menu, a tap on
// the drive button, a level with the car in view, screenshots checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/ads/local_network.h"
#include "platform/engine/components.h"
#include "platform/front/front.h"
#include "platform/front/render/renderer.h"
#include "platform/front/ui/ad_overlay.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace {

using testing_support::Shot;

// Plays the game through its window with taps, keys, pad buttons and console lines, and judges the
// result from screenshots and the game's own state. The usual proof is a pair of shots with one
// thing changed between them: the share of differing pixels is measured inside and outside a
// rectangle taken from the layout code. Input is followed by frames before its effect is checked,
// because the game handles it as frames run. Most tests use a 1280x720 window, while the tour
// opens its own display for each screen shape. The last two tests cover shader compilation and
// starting without a display.
class WindowGame : public testing_support::GameWindowTest {
 protected:
  void Start(const std::string& scene) {
    if (!xvfb_.ok()) GTEST_SKIP() << xvfb_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.scene = scene}, e)) << e;
    // The tests pass 1280 and 720 to the layout functions as plain numbers, so another window size
    // would put their rects and taps in the wrong place.
    ASSERT_EQ(win_->width(), 1280);
    ASSERT_EQ(win_->height(), 720);
  }
  // Asks before each frame and once more after the last, so a condition met by the final frame
  // still counts. With 30 * 8 it runs at most 240 frames, and none if the condition already holds.
  bool FramesUntil(const std::function<bool()>& done, int max) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      win_->Frame();
    }
    return done();
  }
  // Samples every seventh pixel both ways, 183 by 103 points on a 1280x720 shot, which is plenty
  // to tell a picture from a flat fill. The assertion on the width leaves only this helper, not
  // the calling test.
  static void ExpectNotBlank(const Shot& s) {
    ASSERT_GT(s.w, 0);
    std::set<uint32_t> colours;
    for (int y = 0; y < s.h; y += 7)
      for (int x = 0; x < s.w; x += 7) {
        const unsigned char* p = s.at(x, y);
        // Packs the three channels into one number so the set counts distinct colours: 255, 128, 0
        // becomes 0xFF8000.
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      }
    EXPECT_GT(colours.size(), 40u) << "the picture is (nearly) one colour";
  }
  // Pixels that differ noticeably between two shots, inside and outside a rect.
  static std::pair<double, double> DiffShare(const Shot& a, const Shot& b, const front::PixelRect& r) {
    size_t in = 0, inN = 0, out = 0, outN = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        // Both shots are read at the first one's coordinates, so they must be the same size.
        const unsigned char *p = a.at(x, y), *q = b.at(x, y);
        // The channel differences are summed: 8 in each gives 24 and is ignored, while 9, 8 and 8
        // give 25 and count. Slight shading noise stays out of the shares.
        bool d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        // The pixel's centre decides which side of a fractional edge it falls on.
        if (r.Contains(x + 0.5f, y + 0.5f)) {
          ++inN;
          in += d;
        } else {
          ++outN;
          out += d;
        }
      }
    // A side with no pixels gives 0 instead of dividing by zero. With a rect over the whole
    // window, the first share is that of the entire picture.
    return {inN ? double(in) / inN : 0, outN ? double(out) / outN : 0};
  }
  // Finds a button by the name of the operation its click runs, not by its object's name. It
  // returns the first one that is active in the hierarchy and pressable, or null, so callers
  // assert the result before using it.
  eng::Button* ButtonFor(const std::string& op) {
    auto& w = game_->world();
    for (eng::Component* c : w.InstancesOf(*w.registry().Find<eng::Button>())) {
      auto* b = static_cast<eng::Button*>(c);
      if (b->onClick.op && b->onClick.op->name == op && b->object().activeInHierarchy() && b->pressable) return b;
    }
    return nullptr;
  }

  testing_support::Xvfb xvfb_;
};

TEST_F(WindowGame, SplashLeadsToTheMenuWhoseButtonsAreWhereTheirWidgetsSayAndDriveOpensTheSeries) {
  Start("0");
  auto& w = game_->world();
  ASSERT_TRUE(FramesUntil([&] { return w.activeScene() == 1; }, 30 * 60)) << "the splash never loaded the menu";
  Frames(10);
  Shot menu = Screenshot("menu.png");
  ExpectNotBlank(menu);

  eng::Button* drive = ButtonFor("Drive_btn");
  ASSERT_TRUE(drive) << "no visible drive button on the menu";
  front::PixelRect r = front::WidgetRect(drive->object(), 1280, 720);
  ASSERT_TRUE(r.w > 10 && r.h > 10 && r.x >= 0 && r.y >= 0 && r.x + r.w <= 1280 && r.y + r.h <= 720) << "off screen";
  // Hidden, the button's pixels change and nothing else does: it is drawn where its Rect says.
  drive->object().SetActive(false);
  Shot without = Screenshot("menu-without-drive.png");
  // Shown again before the tap below, which needs the button there to press.
  drive->object().SetActive(true);
  auto [inside, outside] = DiffShare(menu, without, r);
  EXPECT_GT(inside, 0.3) << "the drive button is not drawn inside its rect";
  EXPECT_LT(outside, 0.01) << "hiding the drive button changed pixels outside its rect";

  // Checked before the tap, so that the 1 afterwards can only come from it.
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0");
  win_->PushTap(r.cx(), r.cy());
  Frames(3);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "1")
      << "a tap on the drive button did not open the series panel";
  EXPECT_EQ(Console("active MainMenu.MenuPnl"), "0");
  ExpectNotBlank(Screenshot("series.png"));
}

TEST_F(WindowGame, ALevelShowsTheCarAndTheControls) {
  Start("1");
  // The level and mode are set before the scene change, so they are in place when the level loads.
  Console("set MainMenu.LevelNo 1");
  Console("pref mode 1");
  Console("scene 2");
  auto& w = game_->world();
  // Past any intro camera, until the player's car is out.
  ASSERT_TRUE(FramesUntil([&] { return w.FindWithTag("Player") != nullptr; }, 30 * 8)) << "no car in the level";
  Frames(30 * 6);
  // The tag may sit on a part of the car as well as on the whole. The loop below climbs while the
  // parent is tagged too, so the hiding covers the entire car.
  eng::Object* car = w.FindWithTag("Player");
  ASSERT_TRUE(car);
  while (car->parent() && car->parent()->CompareTag("Player")) car = car->parent();
  Shot level = Screenshot("level.png");
  ExpectNotBlank(level);

  // The car drawn: switching its renderers off changes a good part of the view.
  std::vector<eng::Component*> shown;
  // Walks the car and its children, recording just the renderers it switches off itself. Those
  // already disabled are not in the list and so stay off when the rest come back. It is a
  // std::function because it calls itself.
  std::function<void(eng::Object&)> hide = [&](eng::Object& o) {
    for (auto& c : o.components())
      if (dynamic_cast<eng::MeshRenderer*>(c.get()) && c->enabled()) {
        c->SetEnabled(false);
        shown.push_back(c.get());
      }
    for (eng::Object* k : o.children()) hide(*k);
  };
  hide(*car);
  ASSERT_FALSE(shown.empty()) << "the car has nothing to draw";
  Shot noCar = Screenshot("level-without-car.png");
  for (auto* c : shown) c->SetEnabled(true);
  auto [all, unused] = DiffShare(level, noCar, {0, 0, 1280, 720});
  (void)unused;
  // Half a percent of 1280x720 is about 4,600 pixels, enough to rule out a car that is only a
  // speck.
  EXPECT_GT(all, 0.005) << "the car is not in view";
}

TEST_F(WindowGame, AnInterstitialCoversTheGameTakesEveryTapAndClosesWithItsButtonAfterTheCountdown) {
  Start("0");
  auto& w = game_->world();
  eng::ads::LocalAdNetwork& net = w.services().ads->network();
  auto onScreen = [&] { return net.Snapshot().fullScreen.has_value(); };
  // Asked for until it has loaded; the splash runs on underneath.
  ASSERT_TRUE(FramesUntil(
      [&] {
        // The request is repeated before every frame, since one made before the ad has loaded may
        // show nothing.
        Console("call AdsManager.Show_Interstitial");
        return onScreen();
      },
      30 * 10))
      << "no interstitial came up";
  ASSERT_EQ(net.Snapshot().fullScreen->format, eng::ads::Format::Interstitial);
  // Laid out once and used to the end of the test. The close button's place is known here even
  // while its countdown hides it.
  front::AdLayout ad = front::LayOutAds(net.Snapshot(), 1280, 720);
  Shot shown = Screenshot("interstitial.png");
  ExpectNotBlank(shown);
  // Before the countdown ends a tap on the close button's place does nothing.
  ASSERT_GT(net.Snapshot().fullScreen->closeButtonIn, 0.5);
  win_->PushTap(ad.close.cx(), ad.close.cy());
  Frames(2);
  ASSERT_TRUE(onScreen()) << "closed before its countdown ended";

  // The game goes on under the ad, into the menu, but none of its buttons can be pressed.
  ASSERT_TRUE(FramesUntil([&] { return w.activeScene() == 1; }, 30 * 60)) << "the splash stopped under the ad";
  Frames(5);
  ASSERT_TRUE(onScreen());
  // This search looks at the world's state alone, so it finds the menu button although the ad
  // covers it.
  eng::Button* drive = ButtonFor("Drive_btn");
  ASSERT_TRUE(drive);
  front::PixelRect r = front::WidgetRect(drive->object(), 1280, 720);
  win_->PushTap(r.cx(), r.cy());
  Frames(3);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "0") << "a tap went through the ad to the menu";
  Shot menuUnder = Screenshot("interstitial-over-menu.png");
  // The first shot was taken over the splash and this one over the menu, so anything showing
  // through would differ within the ad's picture.
  auto [inPicture, unused] = DiffShare(shown, menuUnder, ad.picture);
  (void)unused;
  EXPECT_LT(inPicture, 0.02) << "the menu shows through the ad";

  ASSERT_TRUE(FramesUntil([&] { return net.Snapshot().fullScreen->closeButtonIn <= 0; }, 30 * 8));
  Frames(1);
  Shot closable = Screenshot("interstitial-closable.png");
  // The two shots lie on either side of the countdown's end. The close button should be the one
  // thing that changed.
  auto [onButton, elsewhere] = DiffShare(menuUnder, closable, ad.close);
  EXPECT_GT(onButton, 0.3) << "the close button did not appear where the layout says";
  EXPECT_LT(elsewhere, 0.01);
  // Aims 12 pixels left of and below the drawn button, so it passes only if the area that takes
  // the tap is larger than the picture. A button at x 1200, y 20 and 40 high would be tapped at
  // 1188, 72.
  win_->PushTap(ad.close.x - 12, ad.close.y + ad.close.h + 12);  // a thumb just off its lower left
  Frames(2);
  EXPECT_FALSE(onScreen()) << "a tap just beside the close button did not close the ad";
  EXPECT_THAT(Console("ads"), ::testing::Not(::testing::HasSubstr("on screen: interstitial")));
  Shot after = Screenshot("after-interstitial.png");
  auto [gone, unused2] = DiffShare(closable, after, ad.picture);
  (void)unused2;
  // Compared with the last shot of the ad, over its picture's area, where most pixels must now be
  // the menu's.
  EXPECT_GT(gone, 0.5) << "the ad is still drawn after it closed";
  // The menu takes taps again.
  win_->PushTap(r.cx(), r.cy());
  Frames(3);
  EXPECT_EQ(Console("active MainMenu.Series_Selection"), "1");
}

// WATCH shows the playback's own screen: the banner the complete panel holds
// up is off it, and back in its slot as it was once the playback ends; the
// ads themselves are left as they were.
TEST_F(WindowGame, APlaybackShowsNoBannerOfTheGameAndItComesBackAfter) {
  Start("0");
  win_->SetDrawing(false);  // the drive to the park needs no pictures
  // The order matters: car and level are chosen before the scene loads, and the bot starts once
  // the level has had time to begin.
  for (const char* l : {"pref CarSelect 1", "set MainMenu.LevelNo 10", "scene 3", "step", "wait 5.1", "bot", "wait 6"})
    Console(l);
  win_->SetDrawing(true);
  eng::ads::LocalAdNetwork& net = game_->world().services().ads->network();
  ASSERT_TRUE(FramesUntil([&] { return net.Snapshot().banners.size() == 1; }, 30 * 3)) << Console("ads");
  Frames(2);
  // Taken while the banner is up, so the same area can be compared during and after the playback.
  // The at() throws if there is no banner.
  const front::PixelRect slot = front::LayOutAds(net.Snapshot(), 1280, 720).banners.at(0);
  // Kept whole and compared at the end, so any change the playback leaves in the ads' listing
  // shows up.
  const std::string ads = Console("ads");
  Shot before = Screenshot("complete-banner.png");
  Console("press ReplayButtons.Watch");
  Frames(3);
  ASSERT_TRUE(game_->world().stoodIn());
  Shot during = Screenshot("playback.png");
  // Only the banner's slot is compared. Most of it must change, as the playback's picture takes
  // its place.
  EXPECT_GT(DiffShare(before, during, slot).first, 0.5) << "the game's banner is over the playback";
  // The network still counts the banner, which tells hiding it from destroying it.
  EXPECT_EQ(net.Snapshot().banners.size(), 1u) << "the banner itself was taken down";
  // Escape ends the playback, and the world is checked to be back before the last shot.
  win_->PushKey("Escape", true);
  win_->PushKey("Escape", false);
  Frames(3);
  ASSERT_FALSE(game_->world().stoodIn());
  Shot after = Screenshot("complete-banner-again.png");
  EXPECT_LT(DiffShare(before, after, slot).first, 0.02) << "the banner is not back as it was";
  EXPECT_EQ(Console("ads"), ads);
}

TEST_F(WindowGame, BannersSitInTheirSlotsAndAReturnToTheForegroundShowsTheAppOpenAd) {
  Start("0");
  auto& w = game_->world();
  eng::ads::LocalAdNetwork& net = w.services().ads->network();
  ASSERT_TRUE(FramesUntil([&] { return w.activeScene() == 1; }, 30 * 60));
  // The menu's own top banner and the medium rectangle up, then both gone.
  Console("call AdsManager.ShowBanner2");
  ASSERT_TRUE(FramesUntil([&] { return net.Snapshot().banners.size() == 2; }, 30 * 3)) << Console("ads");
  Frames(3);
  // The slots must be worked out now, while the banners are up. Once they are gone the snapshot
  // has none to lay out.
  front::AdLayout l = front::LayOutAds(net.Snapshot(), 1280, 720);
  Shot banners = Screenshot("menu-banners.png");
  Console("call AdsManager.DestroyBanner2");
  // The menu's own banner is taken down by switching off the components that are registered under
  // this name, not through the console call used for the other one.
  for (eng::Component* c : w.InstancesOf(*w.registry().Find("BannerWhileShown"))) c->SetEnabled(false);
  ASSERT_TRUE(FramesUntil([&] { return net.Snapshot().banners.empty(); }, 30 * 3)) << Console("ads");
  Frames(3);
  Shot plain = Screenshot("menu-plain.png");
  for (const front::PixelRect& b : l.banners) {
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 1280 && b.y + b.h <= 720) << "a banner off screen";
    auto [in, unused] = DiffShare(plain, banners, b);
    (void)unused;
    EXPECT_GT(in, 0.5) << "a banner is not drawn in its slot";
  }
  auto [all, unused] = DiffShare(plain, banners, {0, 0, 1280, 720});
  (void)unused;
  // A coarse upper bound on the whole window. The loop above checks the slots one by one but would
  // not notice drawing outside them.
  EXPECT_LT(all, 0.5) << "banners drawn beyond their slots";

  // Away and back: the app-open ad (loaded at the first scene's start) shows once.
  ASSERT_TRUE(FramesUntil([&] { return w.services().ads->AppOpen().IsAdAvailable(); }, 30 * 3));
  // Leaving and returning are sent apart, with frames between, so an ad that came up on the way
  // out would be caught before the return.
  win_->PushAppState(false);
  Frames(3);
  EXPECT_FALSE(net.Snapshot().fullScreen.has_value()) << "an ad came up on leaving";
  win_->PushAppState(true);
  ASSERT_TRUE(FramesUntil([&] { return net.Snapshot().fullScreen.has_value(); }, 30));
  EXPECT_EQ(net.Snapshot().fullScreen->format, eng::ads::Format::AppOpen);
  ExpectNotBlank(Screenshot("app-open.png"));
  // An app-open ad can be closed at once.
  front::AdLayout a = front::LayOutAds(net.Snapshot(), 1280, 720);
  win_->PushTap(a.close.cx(), a.close.cy());
  Frames(2);
  EXPECT_FALSE(net.Snapshot().fullScreen.has_value());
}

// The menu, the garage, the quiz and a level drawn at the screen shapes of
// phones and tablets: every visible text and button on the screen, and the
// driving controls clear of the car.
struct TourShape {
  int w, h;
};
// Uses a display of the parameter's size instead of the one the other tests share, and passes kW
// and kH wherever they write 1280 and 720.
class WindowTour : public WindowGame, public ::testing::WithParamInterface<TourShape> {
 protected:
  int kW = GetParam().w, kH = GetParam().h;
  void SetUp() override {
    // The display has to exist before the game opens its window on it.
    shapeX_ = std::make_unique<testing_support::Xvfb>(kW, kH);
    if (!shapeX_->ok()) GTEST_SKIP() << shapeX_->error();
    std::string e;
    ASSERT_TRUE(OpenGame({.width = kW, .height = kH}, e)) << e;
    ASSERT_EQ(win_->width(), kW);
  }
  // The game's window is closed first and its display after it. The other order would take the
  // display away from a window still using it.
  void TearDown() override {
    WindowGame::TearDown();
    shapeX_.reset();
  }
  std::string Where(const std::string& screen) const {
    return screen + " at " + std::to_string(kW) + "x" + std::to_string(kH);
  }
  // Checks what a player would read or press: enabled, non-empty texts and enabled, pressable
  // buttons. Other widgets may hang over the edge. Half a pixel is allowed for rounding, so at
  // width 800 a right edge at 800.4 passes and one at 801 fails.
  void ExpectOnScreen(const std::string& where) {
    for (const front::Widget& wd : front::CollectWidgets(game_->world(), kW, kH)) {
      auto* t = wd.object->Get<eng::Text>();
      auto* b = wd.object->Get<eng::Button>();
      bool text = t && t->enabled() && !t->text.empty(), button = b && b->enabled() && b->pressable;
      if (!text && !button) continue;
      const front::PixelRect& r = wd.rect;
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= kW + 0.5f && r.y + r.h <= kH + 0.5f)
          << Where(where) << ": " << (text ? "'" + t->text + "'" : "a button") << " (" << wd.object->name() << ") at "
          << r.x << "," << r.y << " " << r.w << "x" << r.h << " is off the screen";
    }
  }
  // The car's pixels: what changes when its renderers go, with the controls off in both pictures.
  void ExpectControlsClearOfTheCar() {
    auto& w = game_->world();
    eng::Object* car = w.FindWithTag("Player");
    ASSERT_TRUE(car);
    while (car->parent() && car->parent()->CompareTag("Player")) car = car->parent();
    std::vector<front::PixelRect> controls;
    std::vector<eng::Object*> canvases;
    for (const front::Widget& wd : front::CollectWidgets(w, kW, kH)) {
      const eng::Object& o = *wd.object;
      if (o.Get<eng::SteeringWheel>() || o.Get<eng::ControlButton>() || o.Get<eng::GearSelector>() ||
          o.Get<eng::Joystick>()) {
        // The rect is kept now because the controls are switched off before the pictures are
        // taken.
        controls.push_back(wd.rect);
        // Climbs to the nearest object holding the mobile controls, or to the topmost parent if
        // there is none. Several controls can share that root, so it is listed once.
        eng::Object* root = wd.object;
        while (root->parent() && !root->Get<eng::MobileControls>()) root = root->parent();
        if (std::find(canvases.begin(), canvases.end(), root) == canvases.end()) canvases.push_back(root);
      }
    }
    ASSERT_FALSE(controls.empty()) << Where("level") << ": no driving controls";
    // With the controls off in both shots they cannot hide the car, and its pixels beneath them
    // are counted too.
    for (eng::Object* c : canvases) c->SetActive(false);
    Shot with = Screenshot("car-" + std::to_string(kW) + ".png");
    std::vector<eng::Component*> shown;
    std::function<void(eng::Object&)> hide = [&](eng::Object& o) {
      for (auto& c : o.components())
        if (dynamic_cast<eng::MeshRenderer*>(c.get()) && c->enabled()) {
          c->SetEnabled(false);
          shown.push_back(c.get());
        }
      for (eng::Object* k : o.children()) hide(*k);
    };
    hide(*car);
    Shot without = Screenshot("nocar-" + std::to_string(kW) + ".png");
    for (auto* c : shown) c->SetEnabled(true);
    // Switched on again because the test goes on to pause and resume this level.
    for (eng::Object* c : canvases) c->SetActive(true);
    size_t carPixels = 0, covered = 0;
    for (int y = 0; y < with.h; ++y)
      for (int x = 0; x < with.w; ++x) {
        const unsigned char *p = with.at(x, y), *q = without.at(x, y);
        // Stricter than the 24 used for whole shots, so small changes in shade are not taken for
        // the car: 20 in each channel is skipped, 21, 20 and 20 counts.
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 60) continue;
        ++carPixels;
        for (const front::PixelRect& r : controls)
          if (r.Contains(x + 0.5f, y + 0.5f)) {
            ++covered;
            // A pixel under two overlapping controls is counted once, which keeps the share at or
            // below 100%.
            break;
          }
      }
    // Also keeps the division below from having zero under it.
    ASSERT_GT(carPixels, 500u) << Where("level") << ": the car is not in view";
    // With 10,000 car pixels, 199 covered ones pass and 200 fail.
    EXPECT_LT(double(covered) / carPixels, 0.02)
        << Where("level") << ": the driving controls cover " << 100.0 * covered / carPixels << "% of the car";
  }
  // Held by pointer because its size comes from the parameter and it must go at a set point in the
  // teardown.
  std::unique_ptr<testing_support::Xvfb> shapeX_;
};

TEST_P(WindowTour, MenuGarageQuizAndALevelKeepTheirTextsOnTheScreenAndTheCarClearOfTheControls) {
  Frames(10);
  ExpectNotBlank(Screenshot("tour-menu.png"));
  ExpectOnScreen("menu");

  Console("press MainMenu.OpenGarage");
  Frames(15);
  ExpectNotBlank(Screenshot("tour-garage.png"));
  ExpectOnScreen("garage");
  // Each stop is left the way it was entered, since the next presses start from the menu.
  Console("press MainMenu.CarSelectionBack");
  Frames(5);

  // The Crismis grid and its second page.
  for (const char* l : {"press MainMenu.Drive_btn", "press MainMenu.parkingModebtn", "press MainMenu.SelectMode 3"})
    Console(l);
  Frames(3);
  ExpectOnScreen("level grid");
  Console("press LevelPages.Open");
  Frames(3);
  ExpectNotBlank(Screenshot("tour-grid-page-2.png"));
  ExpectOnScreen("level grid's second page");
  // The panels are closed innermost first: the second page, then the grid, then the mode choice.
  for (const char* l : {"press LevelPages.Close", "press MainMenu.LvlBackbtn", "press MainMenu.Modeback_btn"})
    Console(l);
  Frames(3);

  Console("press MainMenu.Drive_btn");
  Frames(3);
  Console("press MainMenu.drivingmode");
  auto& w = game_->world();
  ASSERT_TRUE(FramesUntil([&] { return w.activeScene() == 7; }, 30 * 20)) << "the quiz did not load";
  Frames(30 * 4);
  ExpectNotBlank(Screenshot("tour-quiz.png"));
  ExpectOnScreen("quiz");

  Console("set MainMenu.LevelNo 1");
  Console("pref mode 1");
  Console("scene 2");
  // A fixed run of 240 frames, long enough for the car to be out; the check of the controls fails
  // if it is not.
  Frames(30 * 8);
  ExpectNotBlank(Screenshot("tour-level.png"));
  ExpectOnScreen("level");
  ExpectControlsClearOfTheCar();

  // A pad's Start pauses the level and, on the pause panel, resumes it.
  ASSERT_EQ(Console("active PausePanel"), "0");
  // Press and release are both sent, so the second Start below is a new press and not one still
  // held.
  win_->PushPadButton(front::PadButton::Start, true);
  win_->PushPadButton(front::PadButton::Start, false);
  Frames(2);
  EXPECT_EQ(Console("active PausePanel"), "1") << "Start did not pause";
  ExpectOnScreen("pause panel");
  win_->PushPadButton(front::PadButton::Start, true);
  win_->PushPadButton(front::PadButton::Start, false);
  Frames(2);
  EXPECT_EQ(Console("active PausePanel"), "0") << "Start did not resume";
}

// The two shapes are a squarish 4:3 and a long 20:9, where edge-anchored widgets are squeezed or
// spread the most.
INSTANTIATE_TEST_SUITE_P(WindowShapes, WindowTour, ::testing::Values(TourShape{800, 600}, TourShape{1600, 720}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

TEST_F(WindowGame, ShadersAlsoCompileAsGlslEs300) {
  // Compiling shaders needs a live GL context, which the opened window provides.
  Start("1");
  bool supported = false;
  std::string err;
  EXPECT_TRUE(front::Renderer::CompileAll(front::GlslTarget::Desktop330, supported, err)) << err;
  // The result is kept until support is known, so a GL without ES 3.00 skips the test and does not
  // fail it.
  bool ok = front::Renderer::CompileAll(front::GlslTarget::Es300, supported, err);
  if (!supported) GTEST_SKIP() << "this GL takes no GLSL ES 3.00";
  EXPECT_TRUE(ok) << err;
}

TEST(WindowCommandLine, WithoutADisplayTheGameSaysSoNamesHeadlessAndExits2) {
  // Copied into a string because the pointer from getenv may not survive the unsetenv that
  // follows.
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing_support::TempDir tmp;
  auto r = testing_support::RunParking({"--data-dir", tmp.path(), "--windowed", "--mute"});
  // Put back for the tests that run later in this process. If it was unset or empty before, it
  // stays unset.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  // Exactly one newline means the whole message is a single line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
#endif
