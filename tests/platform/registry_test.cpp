// The registry: types by name, and process-wide fields put back.
#include <gtest/gtest.h>

#include "app/game.h"
#include "progress/modes.h"
#include "support/fixtures.h"
#include "support/test_types.h"

using testing_support::Probe;

// Each field first gets a value other than its start value, so a field that the reset misses shows
// up. The text goes back to "start" and not to an empty one: what returns is the initial value,
// not a zero.
TEST(Registry, PutsProcessWideFieldsBackToTheirStartValues) {
  const eng::Registry& r = testing_support::TestRegistry();
  eng::World w(r, {});
  eng::Object& o = w.CreateObject("X");
  Probe::shared = 41;
  Probe::sharedFlag = true;
  Probe::sharedText = "changed";
  Probe::sharedRef = &o;
  r.ResetStatics();
  EXPECT_EQ(Probe::shared, 0);
  EXPECT_FALSE(Probe::sharedFlag);
  EXPECT_EQ(Probe::sharedText, "start");
  EXPECT_FALSE(Probe::sharedRef);
}

TEST(Registry, PutsTheGamesLevelNumbersBack) {
  progress::LevelNo = 7;
  progress::Multi_levelno = 3;
  progress::drift_levelno = 20;
  app::GameRegistry().ResetStatics();
  EXPECT_EQ(progress::LevelNo, 0);
  EXPECT_EQ(progress::Multi_levelno, 0);
  EXPECT_EQ(progress::drift_levelno, 0);
}

TEST(Registry, KnowsTypesFieldsOperationsAndSequencesByName) {
  const eng::Registry& r = testing_support::TestRegistry();
  const eng::TypeInfo* t = r.Find("Probe");
  ASSERT_NE(t, nullptr);
  // Lookup by name and by C++ type must give the same TypeInfo, since the pointers are compared.
  EXPECT_EQ(r.Find<Probe>(), t);
  EXPECT_EQ(r.Find("probe"), nullptr) << "names are case-sensitive";
  ASSERT_NE(t->FindField("count"), nullptr);
  EXPECT_FALSE(t->FindField("count")->isStatic);
  EXPECT_TRUE(t->FindField("shared")->isStatic);
  EXPECT_EQ(t->FindOp("Add")->arg, eng::OpInfo::Arg::Int);
  EXPECT_EQ(t->FindOp("Say")->arg, eng::OpInfo::Arg::Text);
  EXPECT_EQ(t->FindOp("Bump")->arg, eng::OpInfo::Arg::None);
  EXPECT_NE(t->FindSequence("Steps"), nullptr);
  // Operations and sequences are looked up apart, so the operation "Add" is no sequence.
  EXPECT_EQ(t->FindSequence("Add"), nullptr);
  // Every engine component a scene names is there too.
  for (const char* n : {"Text", "Image", "Button", "SpriteRenderer", "Material", "Camera", "AudioSource", "Animation"})
    EXPECT_NE(app::GameRegistry().Find(n), nullptr) << n;
}

// The upper bound is left out, so Range(1, 6) draws 1 to 5. With 5000 draws each value is expected
// 1000 times with a standard deviation of about 28, which makes 150 a wide margin, and the fixed
// seed makes every run the same.
TEST(Random, IsSeededAndUniformInItsRange) {
  eng::SeededRandom a(7), b(7);
  std::vector<int> counts(5);
  for (int i = 0; i < 5000; ++i) {
    int x = a.Range(1, 6);
    EXPECT_EQ(x, b.Range(1, 6)) << "the same seed gives the same draws";
    // These two stop the test on a bad draw, because x - 1 is used as an index below.
    ASSERT_GE(x, 1);
    ASSERT_LT(x, 6);
    ++counts[static_cast<size_t>(x - 1)];
  }
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
  EXPECT_EQ(a.Range(3, 3), 3) << "an empty range gives its start";
}
