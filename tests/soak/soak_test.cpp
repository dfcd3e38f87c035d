// Soak: the game played from the first scene through the menu, level after
// level through every mode and lap after lap, by the console script that
// scripts/soak writes; the resident memory once the first level runs and at
// the end must stay within a small bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "parking_paths.h"
#include "platform/engine/services.h"
#include "support/fixtures.h"

namespace {

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace

TEST(HardeningSoak, MemoryStaysFlatLevelAfterLevel) {
  // Two laps of 130 levels (every mode, the quiz, the drift list) and the start
  // of a third. The address-sanitizer build, ten times slower, plays one lap:
  // there the test is that a long session has no memory error and leaks nothing
  // at its end; its memory figures are its allocator's, not the game's.
  const int kLevels = kAddressSanitizer ? 140 : 280;
  std::string script = Capture("bash " PARKING_TESTS_DIR "/../scripts/soak --script " + std::to_string(kLevels));
  ASSERT_NE(script.find("press EasyParking.Next"), std::string::npos) << "scripts/soak --script gave:\n" << script;
  testing_support::TempDir save;
  auto r = testing_support::RunScript(script, save.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // kB after the first level, at the start of each later lap, and at the end.
  std::vector<long> rss;
  std::istringstream in(r.out);
  for (long v; in >> v;) rss.push_back(v);
  ASSERT_EQ(rss.size(), kAddressSanitizer ? 3u : 4u) << r.out;
  const long first = rss[0], lap2 = rss[1], last = rss.back();
  std::cout << "soaked " << kLevels << " levels: " << first << " kB after the first, " << lap2
            << " kB at the second lap, " << last << " kB at the end\n";
  if (kAddressSanitizer) return;
  // The first lap loads every scene for the first time and grows with the
  // levels shipped; after that, memory at the same point of a lap only
  // wobbles (about 400 kB here). Anything kept per level, from about 15 kB a
  // level up, goes past this bound over the 130 levels of the second lap.
  // The same point: within a mode the allocator's high mark moves a few MB
  // from its first level to its second, and back when the mode is left.
  const long lap3 = rss[2];
  EXPECT_LT(lap3 - lap2, 2 * 1024) << "resident memory grew from " << lap2 << " kB to " << lap3
                                   << " kB over the 130 levels of a lap";
}

TEST(HardeningSoak, TheConsoleKeepsOnlyTheNewestLogLinesNobodyAskedFor) {
  // A long session in the window never types `log`: its capture stays bounded.
  eng::DebugLog log;
  eng::LogCapture capture(log);
  const size_t limit = eng::LogCapture::kLogCaptureLimit;
  for (size_t i = 0; i < 5 * limit + 7; ++i) log.Write("line " + std::to_string(i));
  auto lines = capture.Take();
  ASSERT_GE(lines.size(), limit);
  EXPECT_LE(lines.size(), 2 * limit);
  EXPECT_EQ(lines.back(), "line " + std::to_string(5 * limit + 6));
  EXPECT_EQ(lines.front(), "line " + std::to_string(5 * limit + 7 - lines.size())) << "the newest, in order";
  log.Write("after");
  EXPECT_EQ(capture.Take(), std::vector<std::string>{"after"});
}
