// --exec without --headless: the script runs in the real window, its frames
// drawn at the console's frame time, so its screenshots repeat run after run.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/front/front.h"
#include "support/fixtures.h"

namespace {

using Picture = testing_support::Shot;
using testing_support::LoadShot;

// Counts pixels, not channels: a pixel that differs in both red and blue adds one. Pictures of
// unequal size give SIZE_MAX, which can't pass for a match.
size_t DifferingPixels(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h) return SIZE_MAX;
  size_t n = 0;
  // Adding to i rather than subtracting from the unsigned size keeps an empty buffer from wrapping
  // round; the loop then doesn't run.
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  return n;
}

TEST(WindowScript, ScreenshotsFromAScriptShowItsFramesAndRepeatExactly) {
  testing_support::Xvfb x(1280, 720);
  if (!x.ok()) GTEST_SKIP() << x.error();
  testing_support::TempDir tmp;
  // Both runs share the seed and window size, but each has its own save directory, so the second
  // doesn't start from what the first saved.
  auto run = [&](const std::string& tag) {
    std::string dir = tmp.File(tag);
    std::filesystem::create_directories(dir);
    // The closing expect makes the script fail if the press didn't open the panel, so the status
    // checks below cover that too.
    tmp.Write(tag + ".cfg",
              "wait 3\n"
              "screenshot " +
                  dir +
                  "/menu.png\n"
                  "press MainMenu.Drive_btn\n"
                  "wait 1\n"
                  "screenshot " +
                  dir +
                  "/series.png\n"
                  "expect active MainMenu.Series_Selection == 1\n");
    return testing_support::RunParking(
        {"--size", "800x600", "--mute", "--seed", "5", "--data-dir", dir + "/save", "--exec", tmp.File(tag + ".cfg")});
  };
  auto first = run("a");
  ASSERT_EQ(first.status, 0) << first.err;
  auto second = run("b");
  ASSERT_EQ(second.status, 0) << second.err;

  Picture menuA = LoadShot(tmp.File("a/menu.png")), menuB = LoadShot(tmp.File("b/menu.png"));
  Picture seriesA = LoadShot(tmp.File("a/series.png")), seriesB = LoadShot(tmp.File("b/series.png"));
  ASSERT_EQ(menuA.w, 800);
  ASSERT_EQ(menuA.h, 600);
  EXPECT_EQ(DifferingPixels(menuA, menuB), 0u) << "the same script drew a different menu";
  EXPECT_EQ(DifferingPixels(seriesA, seriesB), 0u) << "the same script drew a different series panel";
  // A twentieth of the window, 24000 of 480000 pixels, must change. Without this, two runs stuck
  // on the same still picture would pass the checks above.
  EXPECT_GT(DifferingPixels(menuA, seriesA), 800u * 600 / 20) << "the press did not change what the window shows";
}

TEST(WindowScript, AFailingLineInTheWindowStopsWithStatus1AndNamesTheLine) {
  testing_support::Xvfb x(1280, 720);
  if (!x.ok()) GTEST_SKIP() << x.error();
  testing_support::TempDir tmp;
  tmp.Write("s.cfg", "step 2\nexpect scene == 99\necho not reached\n");
  auto r = testing_support::RunParking(
      {"--size", "640x480", "--mute", "--data-dir", tmp.File("save"), "--exec", tmp.File("s.cfg")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

// Frames the console runs while the window is open are drawn frames.
TEST(WindowScript, ConsoleStepsAndWaitsDrawEveryFrame) {
  testing_support::Xvfb x(1280, 720);
  if (!x.ok()) GTEST_SKIP() << x.error();
  testing_support::TempDir tmp;
  // This game runs inside the test process, so the statics are reset before it and again at the
  // end.
  app::GameRegistry().ResetStatics();
  app::Options o;
  o.dataDir = tmp.File("save");
  o.mute = true;
  o.scene = "1";
  std::ostringstream out, err;
  app::Game game(o, out, err);
  std::string e;
  ASSERT_TRUE(game.Init(e)) << e;
  front::WindowOptions wo;
  wo.vsync = false;
  wo.audio = false;
  wo.mute = true;
  auto win = front::Window::Open(game.world(), game.console(), wo, e);
  ASSERT_TRUE(win) << e;
  std::istringstream script("step 5\nwait 0.5\n");
  // Only the difference counts, so frames drawn before the script don't matter.
  uint64_t before = win->framesDrawn();
  EXPECT_EQ(win->RunScript(script, "steps", out, err), 0) << err.str();
  // Five frames from the step, and 0.5 s at 60 frames a second makes 30 more.
  EXPECT_EQ(win->framesDrawn() - before, 5u + 30u);
  // Left alone, the window would last until the end of the scope and still be open when the
  // statics are reset.
  win.reset();
  app::GameRegistry().ResetStatics();
}

}  // namespace
#endif
