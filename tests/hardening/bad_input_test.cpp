// Bad input, one table: flags, broken data files, console scripts with bad
// lines, and values in the store outside their range. Each case runs the real
// binary on a save folder that already holds progress; each gives its one
// clear message (or the documented behaviour), and the progress is still
// there afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "app/game.h"
#include "platform/store/sqlite_prefs.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using testing_support::RunParking;
using testing_support::TempDir;

namespace {

// Runs a table of cases through the program and compares status, output and stored values with
// what each case expects. For a case a save store is filled, a copy of the data folder is edited
// if the case has a Break, and the program runs with the case's flags and script; then the store
// is opened again and read. A Break does the damage and also returns the message it should cause,
// so line numbers are worked out from the edited files and need no upkeep here. PARKING_DATA
// points the program at the edited copy for that one run.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before the program reads the file.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int LineAt(const std::string& text, size_t pos) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// Makes a literal message usable inside a pattern by putting a backslash before each special
// character, so 1.5 becomes 1\.5 and the dot no longer matches other characters. In the
// replacement, $& stands for the character matched.
std::string Escape(const std::string& s) {
  return std::regex_replace(s, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// A data folder edit: returns the message expected, as a pattern.
using Break = std::function<std::string(const std::string& dataDir)>;

// The strings are captured by copy, because the edit runs much later, in the test's loop. The
// expected text is returned as it is, so the caller escapes it.
Break Remove(const std::string& file, const std::string& expect) {
  return [=](const std::string& d) {
    fs::remove(d + "/" + file);
    return expect;
  };
}

// Cuts a file in the middle: the parse error names the line where it ends.
Break Truncate(const std::string& file) {
  return [=](const std::string& d) {
    std::string text = ReadText(d + "/" + file);
    // Half the bytes, rounded down: a file of 1001 bytes keeps 500.
    text.resize(text.size() / 2);
    WriteText(d + "/" + file, text);
    // The line is counted in the shortened text up to its end. The reason after "parse error" is
    // left open, but the dot does not match a newline, so the message must still be one line.
    return Escape("data/" + file) + ":" + std::to_string(LineAt(text, text.size())) + ": parse error.*";
  };
}

// Replaces the first `from` by `to`; the message names that line.
Break Retype(const std::string& file, const std::string& from, const std::string& to, const std::string& what) {
  return [=](const std::string& d) {
    std::string text = ReadText(d + "/" + file);
    size_t at = text.find(from);
    // If the data no longer holds the text, nothing is changed and this sentence becomes the
    // pattern. The case then fails and prints it as what was wanted, which points to the stale
    // table entry.
    if (at == std::string::npos) return std::string("'" + from + "' is not in " + file);
    text.replace(at, from.size(), to);
    WriteText(d + "/" + file, text);
    // The replacement starts at the same position, so the text before it, and with it the line
    // number, is unchanged. The whole message is escaped here, so what is given as plain text.
    return Escape("data/" + file + ":" + std::to_string(LineAt(text, at)) + ": " + what);
  };
}

// One row of the table. The row's fields are in this order, and err is left empty where breakData
// is set, because the pattern that Break returns takes its place.
struct Case {
  const char* name;
  std::vector<std::string> args;          // after --headless --data-dir SAVE --seed 7
  std::string script;                     // standard input, run with --exec -; empty: no script
  std::map<std::string, int32_t> stored;  // in the store before the run (beside the progress below)
  Break breakData;                        // edits a copy of data/, returns the message pattern
  int status;
  std::string err;                       // standard error as a pattern ("" none at all)
  std::string out;                       // standard output, exactly
  std::map<std::string, int32_t> after;  // in the store afterwards (beside the progress below)
};

// Progress every case starts with, and must still find afterwards: past the
// first run, a car bought, levels done, a colour unlocked since the defaults.
const std::map<std::string, int32_t> kProgress = {
    {"FirstTime", 1}, {"Car2", 1}, {"EasyComplete", 7}, {"Car1Color3", 0}, {"Car1Color4", 1}};

}  // namespace

TEST(HardeningBadInput, EachGivesAClearMessageAndLosesNothing) {
  TempDir scratch;
  // Something that exists but is not a file, for the case that passes a folder to --exec.
  fs::create_directories(scratch.File("folder"));
  // A script part that finishes a level: it picks a car and a level, loads scene 5 and touches
  // Finish. In the cases below it adds 500 to Cash, as from 1000 to 1500, and 1 to adscount, as
  // from 7 to 8, while both stay at 2147483647 if they start there.
  const std::string play = "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 5\nstep\ncontact enter Finish\nstep\n";
  const Case cases[] = {
      // Flags: one line, exit 2.
      {"a flag in the wrong case",
       {"--Headless"},
       "",
       {},
       nullptr,
       2,
       Escape("parking: unknown flag '--Headless' (see --help)\n"),
       "",
       {}},
      {"a size just too small",
       {"--size", "160x119"},
       "",
       {},
       nullptr,
       2,
       Escape("parking: --size takes WxH between 160x120 and 16384x16384, not '160x119'\n"),
       "",
       {}},
      {"a seed past 64 bits",
       {"--seed", "18446744073709551616"},
       "",
       {},
       nullptr,
       2,
       Escape("parking: --seed takes a whole number, not '18446744073709551616'\n"),
       "",
       {}},
      {"a negative scene",
       {"--scene", "-1", "--exec", "-"},
       "echo x\n",
       {},
       nullptr,
       2,
       Escape("parking: --scene: no scene with build index -1\n"),
       "",
       {}},
      {"an empty save folder",
       {"--data-dir", ""},
       "",
       {},
       nullptr,
       2,
       Escape("parking: --data-dir needs a value\n"),
       "",
       {}},
      {"a script that is a folder",
       {"--exec", scratch.File("folder")},
       "",
       {},
       nullptr,
       2,
       Escape("parking: --exec: cannot open '" + scratch.File("folder") + "'\n"),
       "",
       {}},
      // Data files: "data/FILE:LINE: what", exit 1.
      {"no settings",
       {"--exec", "-"},
       "echo x\n",
       {},
       Remove("settings.json", "data/settings\\.json:0: cannot open the file"),
       1,
       "",
       "",
       {}},
      {"cut-off settings", {"--exec", "-"}, "echo x\n", {}, Truncate("settings.json"), 1, "", "", {}},
      {"a number among the settings' texts",
       {"--exec", "-"},
       "echo x\n",
       {},
       Retype("settings.json", "\"ads.network.latency\": \"0.5\"", "\"ads.network.latency\": 0.5",
              "'ads.network.latency' is a text"),
       1,
       "",
       "",
       {}},
      {"cut-off scene list", {"--exec", "-"}, "echo x\n", {}, Truncate("scenes/build.json"), 1, "", "", {}},
      {"no first scene",
       {"--exec", "-"},
       "echo x\n",
       {},
       Remove("scenes/0_splash.json", "data/scenes/0_splash\\.json:0: cannot open the file"),
       1,
       "",
       "",
       {}},
      {"a cut-off scene",
       {"--scene", "2", "--exec", "-"},
       "echo x\n",
       {},
       Truncate("scenes/2_easy_parking.json"),
       1,
       "",
       "",
       {}},
      {"a text where a scene wants a flag",
       {"--scene", "2", "--exec", "-"},
       "echo x\n",
       {},
       Retype("scenes/2_easy_parking.json", "\"active\": false", "\"active\": \"no\"", "\"active\" is true or false"),
       1,
       "",
       "",
       {}},
      // A level file, met when its scene loads from the console: the script's line, then the file's.
      {"no level file",
       {"--exec", "-"},
       "scene 2\necho after\n",
       {},
       [](const std::string& d) {
         // The message is expected to name the scene file and the line where it refers to the
         // level, not the level file, so the scene's text is searched for that reference.
         std::string scene = ReadText(d + "/scenes/2_easy_parking.json");
         fs::remove(d + "/levels/easy/01.json");
         return "<stdin>:1: scene 2: data/scenes/2_easy_parking\\.json:" +
                std::to_string(LineAt(scene, scene.find("\"levels/easy/01.json\""))) +
                ": cannot open 'levels/easy/01\\.json'";
       },
       1,
       "",
       "",
       {}},
      {"a cut-off level file",
       {"--exec", "-"},
       "scene 2\n",
       {},
       [](const std::string& d) { return "<stdin>:1: scene 2: " + Truncate("levels/easy/01.json")(d); },
       1,
       "",
       "",
       {}},
      {"a number where a level wants a reference",
       {"--exec", "-"},
       "scene 2\n",
       {},
       [](const std::string& d) {
         // The pattern from Retype ends after "playerPosition: ", and the added .+ accepts a
         // reason of any wording but not an empty one.
         return "<stdin>:1: scene 2: " +
                Retype("levels/easy/01.json", "\"playerPosition\": \"#start\"", "\"playerPosition\": 5",
                       "playerPosition: ")(d) +
                ".+";
       },
       1,
       "",
       "",
       {}},
      // Console scripts: "<stdin>:LINE: the line: why", exit 1, and nothing after it runs.
      {"an unknown command",
       {"--exec", "-"},
       "pref Cash 700\necho one\nbogus 3\npref Cash 5\necho two\n",
       {},
       nullptr,
       1,
       Escape("<stdin>:3: bogus 3: unknown command 'bogus'\n"),
       "one\n",
       {{"Cash", 700}}},
      {"a fraction for a preference",
       {"--exec", "-"},
       "step 2\npref Cash 1.5\n",
       {{"Cash", 300}},
       nullptr,
       1,
       Escape("<stdin>:2: pref Cash 1.5: a preference is a 32-bit integer, not '1.5'\n"),
       "",
       {{"Cash", 300}}},
      {"a preference past 32 bits",
       {"--exec", "-"},
       "pref Cash 2147483648\n",
       {{"Cash", 300}},
       nullptr,
       1,
       Escape("<stdin>:1: pref Cash 2147483648: a preference is a 32-bit integer, not '2147483648'\n"),
       "",
       {{"Cash", 300}}},
      {"a negative wait",
       {"--exec", "-"},
       "wait -1\n",
       {},
       nullptr,
       1,
       Escape("<stdin>:1: wait -1: a wait cannot be negative\n"),
       "",
       {}},
      {"an expect without a comparison",
       {"--exec", "-"},
       "# checks\n\nexpect pref Cash\n",
       {},
       nullptr,
       1,
       Escape(
           "<stdin>:3: expect pref Cash: usage: expect <command ...> <==|!=|<|<=|>|>=> <value> | expect <command ...> "
           "contains <text>\n"),
       "",
       {}},
      {"lines ending in CR LF",
       {"--exec", "-"},
       "echo a\r\nbogus\r\n",
       {},
       nullptr,
       1,
       Escape("<stdin>:2: bogus: unknown command 'bogus'\n"),
       "a\n",
       {}},
      // Values out of range in the store: used as read, as the game defines.
      {"car 9: no car, the level still runs, and the menu writes car 1",
       {"--exec", "-"},
       "set MainMenu.LevelNo 1\nscene 2\nwait 5.1\nexpect active EasyParking.Car1 == 0\n"
       "expect active EasyParking.Car7 == 0\nstep 30\nexpect get EasyParking.failPanel.active == false\n"
       "expect pref CarSelect == 9\nscene 1\nexpect pref CarSelect == 1\n",
       {{"CarSelect", 9}},
       nullptr,
       0,
       "",
       "",
       {{"CarSelect", 1}}},
      {"negative cash: purchases refuse, a completion pays on top",
       {"--exec", "-"},
       "scene 1\npress MainMenu.Drive_btn\npress MainMenu.MultiLvlModebtn_lock\nwait 2\n"
       "expect pref multimodelock == 0\nexpect pref Cash == -500\n" +
           play + "expect pref Cash == 0\n",
       {{"Cash", -500}},
       nullptr,
       0,
       "",
       "",
       {{"Cash", 0}, {"multimodelock", 0}}},
      {"an ad count past 5 never shows the ad break again",
       {"--exec", "-"},
       play + "expect pref adscount == 8\nexpect get ArcadeMode.popup.active == false\nwait 5\n"
              "expect get ArcadeMode.completePanel.active == true\n",
       {{"adscount", 7}, {"Cash", 1000}},
       nullptr,
       0,
       "",
       "",
       {{"adscount", 8}, {"Cash", 1500}}},
      // Sums never wrap: a full wallet, and counters at their top, stay there.
      {"cash at its maximum stays there after a completion",
       {"--exec", "-"},
       play + "expect pref Cash == 2147483647\n",
       {{"Cash", INT32_MAX}},
       nullptr,
       0,
       "",
       "",
       {{"Cash", INT32_MAX}}},
      {"an ad count at its maximum stays there",
       {"--exec", "-"},
       play + "expect pref adscount == 2147483647\n",
       {{"adscount", INT32_MAX}, {"Cash", 0}},
       nullptr,
       0,
       "",
       "",
       {{"adscount", INT32_MAX}, {"Cash", 500}}},
      {"a level number set to its maximum during play",
       {"--exec", "-"},
       "pref CarSelect 1\nset MainMenu.LevelNo 1\nscene 2\nstep\nset MainMenu.LevelNo 2147483647\nstep 3\n"
       "expect get MainMenu.LevelNo == 2147483647\n",
       {},
       nullptr,
       0,
       "",
       "",
       {}},
      {"level 0 plays level 1",
       {"--exec", "-"},
       "pref CarSelect 1\nset MainMenu.LevelNo 0\nscene 2\nwait 5.1\nexpect active Level01 == 1\n"
       "expect get MainMenu.LevelNo == 1\n",
       {},
       nullptr,
       0,
       "",
       "",
       {}},
      {"level 99 plays level 1",
       {"--exec", "-"},
       "pref CarSelect 1\nset MainMenu.LevelNo 99\nscene 5\nstep\nexpect get MainMenu.LevelNo == 1\n"
       "contact enter Finish\nstep\nexpect pref ArcadeComplete == 1\n",
       {},
       nullptr,
       0,
       "",
       "",
       {{"ArcadeComplete", 1}}},
      {"drift level 99 plays drift level 1",
       {"--exec", "-"},
       "pref CarSelect 1\nset MainMenu.drift_levelno 99\nset DrivingScene.route 1\nscene 7\nstep 2\n"
       "expect get MainMenu.drift_levelno == 1\n",
       {},
       nullptr,
       0,
       "",
       "",
       {}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure, since the checks below are shared by the whole table.
    SCOPED_TRACE(c.name);
    TempDir save;
    {
      // The inner block closes this store before the program opens the same folder.
      eng::SqlitePrefs s(save.path(), nullptr);
      for (auto& [k, v] : kProgress) s.SetInt(k, v);
      for (auto& [k, v] : c.stored) s.SetInt(k, v);
    }
    std::string errPattern = c.err;
    // Declared outside the if, so the edited copy lasts until the program has run and is removed
    // when the case ends.
    TempDir data;
    if (c.breakData) {
      // The edit works on a copy, so the real data folder stays as it is for the other cases.
      fs::copy(app::DataDir(), data.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      // Break returns the message without the program's prefix and the final newline, which are
      // added here for failures at startup.
      errPattern = "parking: " + c.breakData(data.path()) + "\n";
      // The 9 characters cut off below are "parking: ". This applies when a script line loads the
      // broken scene, so that the message starts with <stdin> instead.
      if (c.script.find("scene") != std::string::npos && errPattern.rfind("parking: <stdin>", 0) == 0)
        errPattern = errPattern.substr(9);  // a console line's failure carries no "parking: "
      setenv("PARKING_DATA", data.path().c_str(), 1);
    }
    std::vector<std::string> args{"--headless", "--data-dir", save.path(), "--seed", "7"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // An empty --data-dir replaces the one above only where the case names it.
    if (c.args.size() >= 2 && c.args[0] == "--data-dir") args.erase(args.begin() + 1, args.begin() + 3);
    auto r = RunParking(args, c.script);
    // Unset before the next case, which may need the ordinary data folder.
    if (c.breakData) unsetenv("PARKING_DATA");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (errPattern.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      // regex_match must cover the whole of standard error, so an extra line before or after the
      // message fails the case.
      EXPECT_TRUE(std::regex_match(r.err, std::regex(errPattern))) << "got:  " << r.err << "want: " << errPattern;
    }
    // Compared exactly, which also shows where a script stopped: the unknown command case prints
    // one but not two.
    EXPECT_EQ(r.out, c.out);
    // Opened again after the program has ended, so the values come from what it left in the
    // folder, not from memory.
    eng::SqlitePrefs s(save.path(), nullptr);
    for (auto& [k, v] : kProgress) EXPECT_EQ(s.GetInt(k), v) << k;
    // A value the case stored but does not list in after must come through unchanged.
    for (auto& [k, v] : c.stored)
      if (!c.after.count(k)) { EXPECT_EQ(s.GetInt(k), v) << k; }
    // Holds for failed runs too: the unknown command case expects Cash at 700, set before the bad
    // line, and not the 5 from the line after it.
    for (auto& [k, v] : c.after) EXPECT_EQ(s.GetInt(k), v) << k;
  }
}
