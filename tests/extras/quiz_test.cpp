/*
 * Plays the sign quiz through its shipped prefab: console lines press the buttons, and the tests
 * read back panels, texts, counters, sounds and the log. One position, drivingscript.index, serves
 * both browsing and answering; it counts from 0 while the number on screen counts from 1. A round
 * takes eleven answers, and only the last one decides between levelcomp and levelfail. When the
 * front end is built in, a second group lays the same prefab out at several screen sizes and
 * checks that texts do not collide and banners leave the buttons free.
 */
#include <gtest/gtest.h>

#include <string>

#include "extras/prefab_scene.h"

namespace {

// The quiz prefab, driven by tapping its buttons as a player would.
class QuizTest : public ::testing::Test {
 protected:
  // Each test gets its own harness, so no quiz state carries over. Index 7 is the scene that
  // Restart must return to; the other indices build empty scenes.
  testing_support::PrefabHarness p{"prefabs/quiz/quiz.json", 7};
  std::string Run(const std::string& lines) { return p.h.Run(lines); }
  // The console ends its reply with a line break, which is why the expected values carry "\n".
  std::string Get(const std::string& what) { return Run("get " + what); }
  // Gives the eleven answers of a full round, with a wrong one at the zero-based wrongAt. No turn
  // equals -1, so that value makes them all correct.
  void AnswerAll(int wrongAt) {
    for (int i = 0; i < 11; ++i)
      Run(i == wrongAt ? "press drivingscript.wronganswer" : "press drivingscript.correctanswer");
  }
};

TEST_F(QuizTest, ElevenCorrectAnswersWin) {
  // The trailing log command discards what the start wrote, leaving only the lines of the answers
  // for the check below.
  Run("press drivingscript.Playbtns\nlog");
  EXPECT_EQ(Get("drivingscript.intro.active"), "false\n");
  EXPECT_EQ(Get("drivingscript.levels[0].active"), "true\n");
  AnswerAll(-1);
  EXPECT_EQ(Get("drivingscript.answer.text"), "11\n");
  // The position moves on even after the last answer: index 11 shows as sign 12, and guesstwo
  // takes its text from des[11].
  EXPECT_EQ(Get("drivingscript.ActualCount.text"), "12\n");
  EXPECT_EQ(Get("drivingscript.levelcomp.active"), "true\n");
  EXPECT_EQ(Get("drivingscript.levelfail.active"), "false\n");
  // One line for eleven answers: the end is reached once, on the last of them.
  EXPECT_EQ(Run("log"), "hihihih11\n");
  EXPECT_EQ(Get("drivingscript.correctaudio.plays"), "11\n");
  EXPECT_EQ(Get("drivingscript.guesstwo.text"), Get("drivingscript.des[11]"));
}

// The fourth answer is wrong and the last is right, so the failure has to come from the remembered
// count, 10 of 11, and not from the final press.
TEST_F(QuizTest, OneWrongAnswerFailsOnlyAtTheEnd) {
  Run("press drivingscript.Playbtns");
  for (int i = 0; i < 10; ++i) {
    Run(i == 3 ? "press drivingscript.wronganswer" : "press drivingscript.correctanswer");
    EXPECT_EQ(Get("drivingscript.levelfail.active"), "false\n") << "after answer " << i + 1;
    EXPECT_EQ(Get("drivingscript.levelcomp.active"), "false\n");
  }
  Run("press drivingscript.correctanswer");
  EXPECT_EQ(Get("drivingscript.levelfail.active"), "true\n");
  EXPECT_EQ(Get("drivingscript.levelcomp.active"), "false\n");
  EXPECT_EQ(Get("drivingscript.answer.text"), "10\n");
  EXPECT_EQ(Run("log"), "hihihih11\n");
}

TEST_F(QuizTest, AnswerAfterTheEndEndsAgainWithoutCounting) {
  Run("press drivingscript.Playbtns");
  AnswerAll(-1);
  // Clears the line of the first ending, so that each later read shows just the ending caused by
  // the call before it.
  Run("log");
  // No answer button is on the end card; the operation is still reachable.
  Run("call drivingscript.correctanswer");
  EXPECT_EQ(Get("drivingscript.correctindex"), "11\n");
  EXPECT_EQ(Get("drivingscript.index"), "11\n");
  EXPECT_EQ(Get("drivingscript.levelcomp.active"), "true\n");
  EXPECT_EQ(Run("log"), "hihihih11\n");
  // A late wrong answer runs the ending again, but the count is still 11 and the win stands.
  Run("call drivingscript.wronganswer");
  EXPECT_EQ(Run("log"), "hihihih11\n");
  EXPECT_EQ(Get("drivingscript.levelfail.active"), "false\n");
  EXPECT_EQ(Get("drivingscript.correctindex"), "11\n");
}

TEST_F(QuizTest, BrowsingWrapsBothWaysAndMovesTheQuizPosition) {
  // One step left of the first sign wraps to the twelfth, index 11; one step right from there
  // wraps back to index 0.
  Run("press drivingscript.left");
  EXPECT_EQ(Get("drivingscript.ActualCount.text"), "12\n");
  EXPECT_EQ(Get("drivingscript.images[11].active"), "true\n");
  EXPECT_EQ(Get("drivingscript.images[0].active"), "false\n");
  EXPECT_EQ(Get("drivingscript.guess.text"), Get("drivingscript.des[11]"));
  Run("press drivingscript.right");
  EXPECT_EQ(Get("drivingscript.ActualCount.text"), "1\n");
  EXPECT_EQ(Get("drivingscript.indexminus"), "1\n");
  EXPECT_EQ(Get("drivingscript.images[0].active"), "true\n");
  EXPECT_EQ(Get("drivingscript.images[11].active"), "false\n");
  EXPECT_EQ(Run("log"), "leftleft\nrightright\n");
  EXPECT_EQ(Get("drivingscript.click.plays"), "2\n");

  // The quiz reads the same position: answering after browsing to sign 3 moves on from there.
  Run("press drivingscript.right\npress drivingscript.right\ncall drivingscript.correctanswer");
  // Two steps right from sign 1 reach sign 3, index 2. The answer then moves to index 3, shown as
  // 4.
  EXPECT_EQ(Get("drivingscript.index"), "3\n");
  EXPECT_EQ(Get("drivingscript.ActualCount.text"), "4\n");
  EXPECT_EQ(Get("drivingscript.guesstwo.text"), Get("drivingscript.des[3]"));
  // Until a start puts it back to the first question.
  Run("press drivingscript.Playbtns");
  EXPECT_EQ(Get("drivingscript.index"), "0\n");
  EXPECT_EQ(Get("drivingscript.ActualCount.text"), "1\n");
}

TEST_F(QuizTest, StartingAgainAfterGoingBackBeginsANewCount) {
  Run("press drivingscript.Playbtns");
  for (int i = 0; i < 5; ++i) Run("press drivingscript.correctanswer");
  Run("press drivingscript.backbtns");
  EXPECT_EQ(Get("drivingscript.intro.active"), "true\n");
  EXPECT_EQ(Get("drivingscript.levelpnls.active"), "false\n");
  Run("press drivingscript.Playbtns");
  EXPECT_EQ(Get("drivingscript.correctindex"), "0\n");
  EXPECT_EQ(Get("drivingscript.answer.text"), "0\n");
  // Five answers had left the quiz at index 5. The new start must close that question as well as
  // open the first, or both would be on.
  EXPECT_EQ(Get("drivingscript.levels[5].active"), "false\n");
  EXPECT_EQ(Get("drivingscript.levels[0].active"), "true\n");
  AnswerAll(-1);
  EXPECT_EQ(Get("drivingscript.levelcomp.active"), "true\n");
}

TEST_F(QuizTest, PauseRestartAndHome) {
  Run("press drivingscript.Playbtns\npress drivingscript.correctanswer\npress drivingscript.Pause");
  EXPECT_EQ(Get("drivingscript.levelpause.active"), "true\n");
  // Pausing only shows a panel; game time keeps running.
  EXPECT_EQ(Run("timescale"), "1\n");
  Run("press drivingscript.Resume");
  EXPECT_EQ(Get("drivingscript.levelpause.active"), "false\n");
  // The step lets a frame pass before the scene is read. The correct answer given earlier must be
  // gone, which shows that the scene was really built anew.
  Run("press drivingscript.Pause\npress drivingscript.Restart\nstep");
  EXPECT_EQ(Run("scene"), "7\n");
  EXPECT_EQ(Get("drivingscript.correctindex"), "0\n");
  EXPECT_EQ(Get("drivingscript.intro.active"), "true\n");
  Run("press drivingscript.Home\nstep");
  // Scene 1 is empty in this harness, so its number is all there is to check.
  EXPECT_EQ(Run("scene"), "1\n");
}

// While a question is asked its answer is not printed on the screen.
TEST_F(QuizTest, TheAnswerIsNotShownWithTheQuestion) {
  // The text of guesstwo follows the position even during a question, so its active flag is what
  // keeps the answer off the screen.
  Run("press drivingscript.Playbtns");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get("drivingscript.guesstwo.active"), "false\n") << "question " << i + 1;
    Run("press drivingscript.correctanswer");
  }
}

}  // namespace

#if PARKING_HAS_FRONT
#include <algorithm>
#include <cctype>

#include "platform/front/ui/layout.h"

namespace {

// What a line of text covers on the screen, by the font's rough width.
front::PixelRect Ink(const front::Widget& w, float scale) {
  // The widget must carry a Text; the caller filters for that. "Correct: 11" has 11 characters, so
  // at size 40 and scale 1 it measures 11 * 40 * 0.55 = 242 by 40 pixels, taken as a single line.
  const auto* t = w.object->Get<eng::Text>();
  const float width = static_cast<float>(t->text.size()) * t->size * 0.55f * scale, height = t->size * scale;
  // Centred unless the alignment says otherwise. In a box at x 100 that is 400 wide, a 242 pixel
  // text starts at 179 when centred, 100 at the left and 258 at the right.
  float x = w.rect.cx() - width / 2;
  if (t->align == "left") x = w.rect.x;
  if (t->align == "right") x = w.rect.x + w.rect.w - width;
  return {x, w.rect.cy() - height / 2, width, height};
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x 100
// and one starting there pass.
bool Overlap(const front::PixelRect& a, const front::PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// At the end of a full quiz ("Correct: 11", sign "12") and while browsing,
// no two texts on the screen run into each other, at every screen shape.
TEST(QuizScreen, TextsNeverOverlap) {
  testing_support::PrefabHarness p{"prefabs/quiz/quiz.json", 7};
  // The moments build on each other in one world: the intro, the first question, then the end of
  // the round.
  for (const char* moment : {"step", "press drivingscript.Playbtns", "press drivingscript.correctanswer"}) {
    p.h.Run(moment);
    // The moment itself gave the first correct answer; ten more make the eleven that end the quiz.
    if (std::string(moment).find("correct") != std::string::npos)
      for (int i = 0; i < 10; ++i) p.h.Run("press drivingscript.correctanswer");
    for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {1560, 720}}) {
      std::vector<front::Widget> texts;
      // Texts that are disabled, empty or without a letter or digit are left out.
      for (auto& wd : front::CollectWidgets(p.h.world(), w, h))
        if (auto* t = wd.object->Get<eng::Text>();
            t && t->enabled() && !t->text.empty() && std::any_of(t->text.begin(), t->text.end(), ::isalnum))
          texts.push_back(wd);
      const float scale = front::CanvasScale(w, h);
      // Starting j after i compares each pair once and never a text with itself.
      for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(Overlap(Ink(texts[i], scale), Ink(texts[j], scale)))
              << moment << " at " << w << "x" << h << ": \"" << texts[i].object->Get<eng::Text>()->text
              << "\" runs into \"" << texts[j].object->Get<eng::Text>()->text << "\"";
    }
  }
}

// A promotion banner over the intro never covers a button, whichever banner
// shows, at every screen shape.
TEST(QuizScreen, NoBannerCoversAButton) {
  testing_support::PrefabHarness p{"prefabs/quiz/quiz.json", 7};
  p.h.Run("step");
  for (const char* banner : {"StaticAd1", "StaticAd2", "StaticAd3"}) {
    eng::Object* b = p.h.world().FindAny(banner);
    ASSERT_TRUE(b);
    // Switched on by hand instead of waiting for the rotation. No frame runs inside the loop, so
    // the rotation cannot change the banner during the checks.
    b->SetActive(true);
    for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {1560, 720}, {1024, 768}}) {
      auto ws = front::CollectWidgets(p.h.world(), w, h);
      // Points into ws, so that list must stay unchanged while shown is in use.
      const front::Widget* shown = nullptr;
      for (auto& wd : ws)
        if (wd.object == b) shown = &wd;
      ASSERT_TRUE(shown) << banner;
      for (auto& wd : ws) {
        auto* btn = wd.object->Get<eng::Button>();
        // The name test also skips the banner under test, which would otherwise overlap itself.
        if (!btn || !btn->enabled() || wd.object->name().starts_with("StaticAd")) continue;  // banners share a place
        EXPECT_FALSE(Overlap(wd.rect, shown->rect))
            << banner << " covers " << wd.object->name() << " at " << w << "x" << h;
      }
    }
    b->SetActive(false);
  }
}

}  // namespace
#endif
