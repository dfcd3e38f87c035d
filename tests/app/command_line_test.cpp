// The real binary: the command line of design.md and --exec scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "parking_paths.h"
#include "platform/engine/catalogue.h"
#include "progress/settings.h"
#include "support/fixtures.h"

using testing_support::RunParking;
using testing_support::RunScript;
using testing_support::TempDir;

namespace {

// Drives the game from outside with flags and console scripts, then compares exit status, standard
// output and standard error, mostly to the exact text. Status 0 means the run succeeded, 1 that a
// script line or a scene's data failed, and 2 that the command line was refused. Saves go to
// temporary folders, and a test that checks what persists runs the binary twice on the same
// folder. Two tests call the option parser directly, and the last two install the build tree and
// inspect or run the result. Environment changes reach the binary by inheritance, so each test
// undoes its own before the next one starts.
int Lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// Points the binary at a data folder of the test's own while it lives.
struct DataOverride {
  // setenv copies the text, so the string passed in need not outlive this constructor; the final 1
  // replaces a value already set.
  explicit DataOverride(const std::string& dir) { setenv("PARKING_DATA", dir.c_str(), 1); }
  // Leaves the variable absent whatever it held before, so two overrides must not be nested.
  ~DataOverride() { unsetenv("PARKING_DATA"); }
};

}  // namespace

TEST(CommandLine, AGoodScriptExitsZero) {
  TempDir save;
  auto r = RunScript(
      "# start-up shows scene 0\n"
      "expect scene == 0\n"
      "scene MainMenu\n"
      "scene\n"
      "expect pref FirstTime == 1\n"
      "get MainMenu.LevelNo\n"
      "set MainMenu.LevelNo 3\n"
      "expect get MainMenu.LevelNo == 3\n"
      "pref Cash 700\n"
      "step 5\n"
      "wait 0.5\n"
      "wait-real 0.1\n"
      "timescale\n"
      "log\n"
      "echo done\n",
      save.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The bare `scene` prints 1, `get MainMenu.LevelNo` prints 0, the bare `timescale` prints 1 and
  // `echo` prints done. Setters, waits, passing expects and `log` add nothing here.
  EXPECT_EQ(r.out, "1\n0\n1\ndone\n");
  EXPECT_EQ(r.err, "");
}

TEST(CommandLine, AFailingExpectExitsOneNamingTheLine) {
  TempDir save;
  auto r = RunScript("scene 1\necho before\nexpect scene == 2\necho after\n", save.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "<stdin>:3: expect scene == 2: expected scene == 2, got '1'\n");
}

TEST(CommandLine, ABadConsoleLineExitsOneWithItsReason) {
  TempDir save;
  auto r = RunScript("step\nget MainMenu.Nope\n", save.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "<stdin>:2: get MainMenu.Nope: unknown field 'Nope' of MainMenu\n");
}

TEST(CommandLine, ScriptsRunFromAFileAndQuitEndsThem) {
  TempDir save;
  // The expect after `quit` would fail, since the game starts at scene 0, so status 0 proves that
  // line was not run.
  save.Write("s.txt", "echo one\nquit\nexpect scene == 5\n");
  auto r = RunParking({"--headless", "--data-dir", save.path(), "--exec", save.File("s.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "one\n");
}

TEST(CommandLine, BadFlagsExitTwoWithOneLine) {
  TempDir save;
  // Most of these fail on the shape of the flags alone. The last three are well formed and fail
  // only when the scene or the script file is looked up, so they need --headless as well.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--size", "10"},
      {"--size", "800x"},
      {"--seed", "x"},
      {"--seed"},
      {"--data-dir"},
      {"--windowed", "--fullscreen"},
      {"stray"},
      {"--headless", "--scene", "99"},
      {"--headless", "--scene", "Nowhere"},
      {"--headless", "--exec", save.File("missing.txt")},
  };
  for (auto& args : bad) {
    // The save folder goes first so that no case can touch the user's own saves. For the lone
    // `--data-dir` case it yields `--data-dir PATH --data-dir`, where the second one still lacks
    // its value.
    std::vector<std::string> a{"--data-dir", save.path()};
    a.insert(a.end(), args.begin(), args.end());
    auto r = RunParking(a);
    std::string shown;
    for (auto& s : args) shown += s + " ";
    EXPECT_EQ(r.status, 2) << shown << r.err;
    EXPECT_EQ(Lines(r.err), 1) << shown << r.err;
    // rfind with position 0 can match only at the very start, which makes it a "starts with" test.
    EXPECT_EQ(r.err.rfind("parking: ", 0), 0u) << shown << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_EQ(RunParking({"--bogus"}).err, "parking: unknown flag '--bogus' (see --help)\n");
  EXPECT_EQ(RunParking({"--headless", "--data-dir", save.path(), "--scene", "9"}).err,
            "parking: --scene: no scene with build index 9\n");
}

TEST(CommandLine, HelpListsEveryFlagOnALineOfItsOwnAndVersionPrintsTheVersion) {
  auto r = RunParking({"--help"});
  EXPECT_EQ(r.status, 0);
  // Only the beginning is compared, because the folders named after it depend on the machine.
  EXPECT_EQ(r.out.rfind(app::Usage() + "\nSaves go to ", 0), 0u) << "the flag table, then where the files go";
  // Each entry is searched for with a line break and two spaces before it and a space after it. A
  // flag merely mentioned inside another flag's description therefore does not count.
  for (const char* flag : {"--data-dir DIR", "--windowed", "--fullscreen", "--size WxH", "--mute", "--scene N|NAME",
                           "--headless", "--exec FILE", "--seed N", "--gles", "--help", "--version"})
    EXPECT_NE(r.out.find("\n  " + std::string(flag) + " "), std::string::npos) << flag << " has no line of its own";
  auto v = RunParking({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("parking ") + app::kVersion + "\n");
  EXPECT_NE(std::string(app::kVersion).find('.'), std::string::npos);
}

TEST(CommandLine, AnEqualsSignGivesAFlagItsValue) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::ParseOptions({"--size=800x600", "--scene=MainMenu", "--data-dir=/d=x", "--exec=-", "--seed=7",
                                 "--gles", "--headless"},
                                o, err))
      << err;
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_EQ(o.scene, "MainMenu");
  EXPECT_EQ(*o.dataDir, "/d=x");  // only the first '=' splits
  EXPECT_EQ(*o.exec, "-");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.gles);
  // An empty value counts as missing, a switch refuses even a plausible value, and an unknown flag
  // is reported without the part after its equals sign.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--size="}, "--size needs a value"},
      {{"--mute=1"}, "--mute takes no value, not '1'"},
      {{"--seed=x"}, "--seed takes a whole number, not 'x'"},
      {{"--bogus=3"}, "unknown flag '--bogus' (see --help)"},
  };
  for (auto& [args, want] : bad) {
    // Fresh options for each case, so nothing parsed earlier carries over; err is shared and must
    // be replaced by each refusal.
    app::Options b;
    EXPECT_FALSE(app::ParseOptions(args, b, err)) << args[0];
    EXPECT_EQ(err, want);
  }
  TempDir save;
  auto r = RunParking({"--headless", "--data-dir=" + save.path(), "--scene=7", "--exec=-"}, "scene\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "7\n");
}

TEST(CommandLine, OptionsParse) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::ParseOptions({"--data-dir", "/d", "--windowed", "--size", "800x600", "--mute", "--scene", "MainMenu",
                                 "--headless", "--exec", "-", "--seed", "42"},
                                o, err))
      << err;
  EXPECT_EQ(*o.dataDir, "/d");
  EXPECT_FALSE(o.fullscreen);
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.mute);
  EXPECT_EQ(o.scene, "MainMenu");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.exec, "-");
  EXPECT_EQ(o.seed, 42u);
  // With no arguments the scene is the text "0", since one field holds either an index or a name,
  // and the data folder stays unset rather than empty.
  app::Options d;
  ASSERT_TRUE(app::ParseOptions({}, d, err));
  EXPECT_EQ(d.scene, "0");
  EXPECT_FALSE(d.headless);
  EXPECT_FALSE(d.dataDir);
}

TEST(CommandLine, StartsAtTheNamedScene) {
  TempDir save;
  EXPECT_EQ(RunParking({"--headless", "--data-dir", save.path(), "--scene", "MainMenu", "--exec", "-"}, "scene\n").out,
            "1\n");
  EXPECT_EQ(RunParking({"--headless", "--data-dir", save.path(), "--scene", "7", "--exec", "-"}, "scene\n").out, "7\n");
}

TEST(CommandLine, EveryBuildIndexLoads) {
  TempDir save;
  std::string script;
  // One process loads all eight in turn, so each scene is also entered from the one before it. The
  // three steps let it run before its index is checked.
  for (int i = 0; i < 8; ++i)
    script += "scene " + std::to_string(i) + "\nstep 3\nexpect scene == " + std::to_string(i) + "\n";
  auto r = RunScript(script, save.path());
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CommandLine, ProgressSurvivesARestart) {
  TempDir save;
  EXPECT_EQ(RunScript("pref Cash 700\npref Car2 1\n", save.path()).status, 0);
  // A new process can know these values only from the folder. `pref Sound`, which neither script
  // sets, reads 0.
  auto r = RunScript("expect pref Cash == 700\nexpect pref Car2 == 1\npref Sound\n", save.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
}

TEST(CommandLine, AGarbageStoreIsMovedAsideWithOneLine) {
  TempDir save;
  save.Write("prefs.db", std::string(3000, '#'));
  auto r = RunScript("expect pref Cash == 0\npref Cash 5\n", save.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("moved aside to " + save.File("prefs.db.broken-1")), std::string::npos) << r.err;
  // The second run shows that the replacement store was really written and reads back, not just
  // held in memory by the first.
  EXPECT_EQ(RunScript("expect pref Cash == 5\n", save.path()).status, 0);
}

TEST(CommandLine, AnUnwritableSaveFolderIsToldAndPlayGoesOn) {
  TempDir save;
  save.Write("file", "x");
  // The parent of this path is a regular file, so creating the folder fails even for root, whom
  // permission bits would not stop.
  auto r = RunScript("pref Cash 5\nexpect pref Cash == 5\necho ok\n", save.File("file") + "/parking");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("kept in memory only"), std::string::npos) << r.err;
}

TEST(CommandLine, TheSaveFolderDefaultsToXdgDataHome) {
  TempDir home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  auto r = RunParking({"--headless", "--exec", "-"}, "pref Cash 9\n");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(home.File("parking/prefs.db")));
}

// The log goes to the XDG state folder (an absolute one only), named by --help;
// the saves stay in the data folder.
TEST(CommandLine, TheLogGoesToXdgStateHomeAndHelpSaysWhere) {
  TempDir home;
  const char* oldHome = std::getenv("HOME");
  // Copied before HOME is changed, because setenv may invalidate the pointer that getenv returned.
  const std::string keepHome = oldHome ? oldHome : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
  setenv("XDG_STATE_HOME", home.File("state").c_str(), 1);
  auto help = RunParking({"--help"});
  auto run = RunParking({"--headless", "--exec", "-"}, "pref Cash 9\n");
  setenv("XDG_STATE_HOME", "state", 1);  // not absolute: to be ignored
  auto relative = RunParking({"--help"});
  unsetenv("XDG_STATE_HOME");
  unsetenv("XDG_DATA_HOME");
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  EXPECT_NE(help.out.find("the log to " + home.File("state") + "/parking/parking.log"), std::string::npos) << help.out;
  // With the relative value ignored, the path falls back to .local/state under HOME, which is why
  // HOME points at the temporary folder too.
  EXPECT_NE(relative.out.find("the log to " + home.File(".local/state") + "/parking/parking.log"), std::string::npos)
      << relative.out;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(home.File("data/parking/prefs.db")));
  EXPECT_TRUE(std::filesystem::exists(home.File("state/parking/parking.log")));
  EXPECT_FALSE(std::filesystem::exists(home.File("data/parking/parking.log"))) << "the log among the saves";
}

TEST(CommandLine, PressAndBrokenScenesInADataFolderOfItsOwn) {
  testing_support::SceneData data({"Start", "Broken"});
  data.Write("settings.json", "{}\n");
  // playOnEnable is off so that the play count is still 0 before the press. The button finds its
  // target by the id "music", not by the object's name.
  data.Scene(0, R"({ "objects": [
    { "name": "Music", "id": "music", "components": [ { "type": "AudioSource", "playOnEnable": false } ] },
    { "name": "Play", "components": [ { "type": "Button", "onClick": { "call": "AudioSource.Play", "target": "#music" } } ] }
  ] })");
  data.Scene(1, "{ \"objects\": [\n  { \"name\": \"A\",\n    \"components\": [ { \"type\": \"Nope\" } ] }\n] }\n");
  // Must stay alive until the end of the test, as both runs read this folder.
  DataOverride use(data.path());
  TempDir save;
  auto r = RunScript(
      "expect get AudioSource.plays == 0\npress Play\nexpect get AudioSource.plays == 1\n"
      "expect get AudioSource.playing == true\nscene 1\n",
      save.path());
  EXPECT_EQ(r.status, 1);
  // The loader's message is the same in both runs; only the prefix differs, the script line here
  // and the program's name at start-up. Broken scene data gives status 1, while an unknown scene
  // gives 2.
  EXPECT_EQ(r.err, "<stdin>:5: scene 1: data/scenes/1.json:3: unknown component type 'Nope'\n");
  auto start = RunParking({"--headless", "--data-dir", save.path(), "--scene", "1", "--exec", "-"}, "echo x\n");
  EXPECT_EQ(start.status, 1);
  EXPECT_EQ(start.err, "parking: data/scenes/1.json:3: unknown component type 'Nope'\n");
}

// `cmake --install` into a folder of its own, then the game started from
// elsewhere: it reads the installed data (a scene renamed there is found by
// its new name, which the source tree does not have) and saves under $HOME.
TEST(CommandLine, TheInstalledGameRunsFromAnywhereOnItsOwnDataAndSavesInTheUsersFolder) {
  namespace fs = std::filesystem;
  // The binary sits one folder below the build root, so the first step up drops its file name and
  // the second that folder. The check on cmake_install.cmake confirms the result.
  fs::path build = fs::path(PARKING_BINARY).parent_path().parent_path();
  ASSERT_TRUE(fs::exists(build / "cmake_install.cmake")) << build;
  TempDir tmp;
  std::string prefix = tmp.File("prefix");
  std::string install = "cmake --install '" + build.string() + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  fs::path share = fs::path(prefix) / "share";
  EXPECT_TRUE(fs::exists(share / "applications" / "net.parkinggame.Parking.desktop"));
  EXPECT_TRUE(fs::exists(share / "metainfo" / "net.parkinggame.Parking.metainfo.xml"));
#if PARKING_HAS_FRONT  // the icon is drawn by the front end's code
  EXPECT_GT(fs::file_size(share / "icons/hicolor/256x256/apps/net.parkinggame.Parking.png"), 1000u);
#endif
  fs::path scenes = share / "parking" / "data" / "scenes" / "build.json";
  std::string text;
  {
    std::ifstream in(scenes);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto at = text.find("\"MainMenu\"");
  ASSERT_NE(at, std::string::npos);
  // Ten characters are the eight of MainMenu plus its two quotation marks.
  text.replace(at, 10, "\"InstalledMenu\"");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it.
  std::ofstream(scenes) << text;

  tmp.Write("s.cfg", "scene InstalledMenu\nexpect scene == 1\npref Cash 5\necho ran\n");
  std::string home = tmp.File("home");
  // Starting in / with both variables removed leaves only the installed binary's own place and
  // HOME to go by. Standard error joins the output file, so even a stray warning would break the
  // exact comparison below.
  std::string run = "cd / && env -u PARKING_DATA -u XDG_DATA_HOME HOME='" + home + "' '" + prefix +
                    "/bin/parking' --headless --exec '" + tmp.File("s.cfg") + "' > '" + tmp.File("out") + "' 2>&1";
  int status = std::system(run.c_str());
  std::ifstream out(tmp.File("out"));
  std::string said(std::istreambuf_iterator<char>(out), {});
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "ran\n");
  EXPECT_TRUE(fs::exists(home + "/.local/share/parking/prefs.db"));
}

// What a desktop and a software centre read of the install passes Debian's own
// validators: the desktop entry, the AppStream metadata and the manual page.
TEST(CommandLine, TheInstallPassesTheDesktopValidators) {
  namespace fs = std::filesystem;
  fs::path build = fs::path(PARKING_BINARY).parent_path().parent_path();
  TempDir tmp;
  std::string prefix = tmp.File("prefix");
  std::string install = "cmake --install '" + build.string() + "' --prefix '" + prefix + "' >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const std::string share = prefix + "/share";
  const std::string id = "net.parkinggame.Parking";
  struct Check {
    const char* what;
    std::string command;
  };
  // Each command must exit 0. For the manual, man's own status is not used: its redirections are
  // applied in order, so warnings go into the substitution while the formatted page is dropped,
  // and `test -z` passes only if there were none.
  const Check checks[] = {
      {"desktop entry", "desktop-file-validate '" + share + "/applications/" + id + ".desktop'"},
      {"AppStream", "appstreamcli validate --strict --no-net '" + share + "/metainfo/" + id + ".metainfo.xml'"},
      {"manual page",
       "test -z \"$(man --warnings -E UTF-8 -l -Tutf8 -Z '" + share + "/man/man6/parking.6' 2>&1 >/dev/null)\""},
  };
  for (const Check& c : checks) {
    std::string run = c.command + " > '" + tmp.File("out") + "' 2>&1";
    int status = std::system(run.c_str());
    std::ifstream out(tmp.File("out"));
    EXPECT_EQ(status, 0) << c.what << ": " << std::string(std::istreambuf_iterator<char>(out), {});
  }
  std::ifstream desktop(share + "/applications/" + id + ".desktop");
  std::string entry(std::istreambuf_iterator<char>(desktop), {});
  // The line breaks on both sides make this match the whole line, not part of a longer value.
  EXPECT_NE(entry.find("\nStartupWMClass=parking\n"), std::string::npos) << "the dock ties the window to its launcher";
#if PARKING_HAS_FRONT
  for (int size : {16, 32, 48, 64, 128, 256})
    EXPECT_TRUE(fs::exists(share + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" +
                           id + ".png"))
        << size;
#endif
  // Each shipped language's catalogue, where gettext's layout has it, with the menu's words.
  for (int i = 2; i < progress::kLanguageCount; ++i) {
    // A new catalogue for each language, so a word found below cannot come from the one loaded
    // before.
    eng::Catalogue c;
    std::string err;
    const std::string mo = share + "/locale/" + progress::kLanguages[i] + "/LC_MESSAGES/parking.mo";
    EXPECT_TRUE(c.Load(mo, err)) << err;
    EXPECT_NE(c.Find("PLAY"), nullptr) << mo;
  }
  // The manual lists every flag --help does.
  std::ifstream man(share + "/man/man6/parking.6");
  std::string page(std::istreambuf_iterator<char>(man), {});
  // The page's source writes a hyphen as a backslash and a hyphen, so `data\\-dir` here looks for
  // `.B \-\-data\-dir` in the file.
  for (const char* flag : {"data\\-dir", "fullscreen", "headless", "exec", "seed", "gles", "version"})
    EXPECT_NE(page.find(std::string(".B \\-\\-") + flag), std::string::npos) << flag;
}
