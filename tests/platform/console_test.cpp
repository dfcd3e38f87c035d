// The console of design.md, in process, against a small test scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/fixtures.h"
#include "support/test_types.h"

using testing_support::MiniWorld;
using testing_support::Probe;
using testing_support::ProbeEvents;
using testing_support::SceneData;

namespace {

// Hidden comes first and holds a Probe with count 50, so a lookup that took the first Probe
// without checking for an active object would read 50 instead of Ctrl's 3. Ctrl's items cover an
// active, an inactive and a null reference. Three buttons act on Ctrl: one that works, one that is
// not pressable and one that is hidden. Their effects on count differ (2, 100 and 1), so a wrong
// press shows up in the total.
const char* kScene = R"({ "objects": [
  { "name": "Hidden", "id": "hidden", "active": false, "components": [ { "type": "Probe", "count": 50 } ] },
  { "name": "Ctrl", "id": "ctrl", "tag": "Player", "components": [ { "type": "Probe", "count": 3, "label": "hello",
      "speed": 0.5, "tint": [1, 0, 0, 1], "offset": [0.25, -1, 2], "target": "#panel",
      "items": ["#panel", "#hidden", null], "numbers": [5, 6, 7] } ] },
  { "name": "Panel", "id": "panel", "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [ { "type": "Text", "text": "Score 10" }, { "type": "Image", "fill": 0.25, "color": [0, 0, 1, 0.5] } ] },
  { "name": "Play Button", "components": [ { "type": "Button", "onClick": { "call": "Probe.Add", "target": "#ctrl", "arg": 2 } } ] },
  { "name": "Locked", "components": [ { "type": "Button", "pressable": false, "onClick": { "call": "Probe.Add", "target": "#ctrl", "arg": 100 } } ] },
  { "name": "Gone", "active": false, "components": [ { "type": "Button", "onClick": { "call": "Probe.Bump", "target": "#ctrl" } } ] },
  { "name": "Spot", "tag": "Finish" },
  { "name": "Speaker", "components": [ { "type": "AudioSource", "playOnEnable": false } ] }
] })";

// GoogleTest builds a new fixture for each test, so a changed count or a destroyed object does not
// reach the next one. The data folder is declared before the world, so it is destroyed after it.
struct ConsoleTest : testing::Test {
  SceneData data{{"Test", "MainMenu"}};
  std::unique_ptr<MiniWorld> m;
  void SetUp() override {
    data.Scene(0, kScene);
    data.Scene(1, R"({ "objects": [ { "name": "Menu", "components": [ { "type": "Probe", "count": 1 } ] } ] })");
    m = std::make_unique<MiniWorld>(data.path());
    // Scene 0 is loaded here, so tests start with Ctrl awake and started. Tests that check events
    // clear ProbeEvents first to drop what this load recorded.
    m->Run("scene 0");
  }
  // Runs one line that must fail; its reason.
  std::string Fails(const std::string& line) {
    // The checks are EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. The reason must be one line, because a script's error report puts it on a
    // single line after the file and line number.
    std::string out, err;
    EXPECT_FALSE(m->TryRun(line, out, err)) << line << " printed " << out;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    EXPECT_FALSE(err.empty()) << line;
    return err;
  }
  // Looks the object up on each call and does not check for null, so call it only while scene 0 is
  // loaded and Ctrl exists.
  Probe& ctrl() { return *m->world().Find("Ctrl")->Get<Probe>(); }
};

}  // namespace

TEST_F(ConsoleTest, GetPrintsValuesPlainly) {
  EXPECT_EQ(m->Run("get Probe.count"), "3\n") << "the live instance: the one on an active object";
  EXPECT_EQ(m->Run("get Probe.speed"), "0.5\n");
  EXPECT_EQ(m->Run("get Probe.flag"), "false\n");
  EXPECT_EQ(m->Run("get Probe.label"), "hello\n");
  EXPECT_EQ(m->Run("get Probe.tint"), "1 0 0 1\n");
  EXPECT_EQ(m->Run("get Probe.offset"), "0.25 -1 2\n");
  EXPECT_EQ(m->Run("get Probe.target"), "Panel:active\n");
  EXPECT_EQ(m->Run("get Probe.text"), "none\n");
  // Array elements are joined with spaces, and a null element still prints as none, so positions
  // in the list stay readable.
  EXPECT_EQ(m->Run("get Probe.items"), "Panel:active Hidden:inactive none\n");
  EXPECT_EQ(m->Run("get Probe.numbers"), "5 6 7\n");
}

// A path can go on through a reference: a name after it is looked up on the object itself
// (position, active, tag) or among the fields of its components, as with Text's text and Image's
// fill.
TEST_F(ConsoleTest, GetReadsArraysByIndexAndPartsOfWhatAFieldRefersTo) {
  EXPECT_EQ(m->Run("get Probe.items[1]"), "Hidden:inactive\n");
  EXPECT_EQ(m->Run("get Probe.items[2]"), "none\n");
  EXPECT_EQ(m->Run("get Probe.numbers[2]"), "7\n");
  EXPECT_EQ(m->Run("get Probe.target.text"), "Score 10\n");
  EXPECT_EQ(m->Run("get Probe.target.fill"), "0.25\n");
  EXPECT_EQ(m->Run("get Probe.target.position"), "1 2 3\n");
  EXPECT_EQ(m->Run("get Probe.target.rotation"), "0 90 0\n");
  EXPECT_EQ(m->Run("get Probe.target.active"), "true\n");
  EXPECT_EQ(m->Run("get Probe.target.name"), "Panel\n");
  EXPECT_EQ(m->Run("get Probe.target.tag"), "Untagged\n");
  EXPECT_EQ(m->Run("get Probe.items[1].active"), "false\n");
  EXPECT_EQ(m->Run("get Probe.items[1].count"), "50\n");
  // Asking whether a null reference is active answers false instead of failing, so a script can
  // test for an object that may not be there.
  EXPECT_EQ(m->Run("get Probe.items[2].active"), "false\n");
  // Indexes start at 0, so index 3 is one past the end of three elements. The failures from here
  // on each name the part of the path that could not be followed.
  EXPECT_EQ(Fails("get Probe.items[3]"), "Probe.items has 3 elements");
  EXPECT_EQ(Fails("get Probe.count[0]"), "Probe.count is not an array");
  EXPECT_EQ(Fails("get Probe.count.active"), "Probe.count refers to no object");
  EXPECT_EQ(Fails("get Probe.target.wings"), "'Panel' has nothing called 'wings'");
  EXPECT_EQ(Fails("get Probe.nope"), "unknown field 'nope' of Probe");
  EXPECT_EQ(Fails("get Nope.count"), "unknown type 'Nope'");
  EXPECT_EQ(Fails("get count"), "expected Type.field, got 'count'");
}

// A reference to a destroyed object behaves like a null one: it prints none and is not active, but
// reading any other part, such as its text, is an error.
TEST_F(ConsoleTest, ADestroyedReferencePrintsNone) {
  m->world().Destroy(*m->world().Find("Panel"));
  EXPECT_EQ(m->Run("get Probe.target"), "none\n");
  EXPECT_EQ(m->Run("get Probe.target.active"), "false\n");
  EXPECT_EQ(Fails("get Probe.target.text"), "Probe.target is none");
}

TEST_F(ConsoleTest, SetWritesInstanceFieldsAndArrayElements) {
  // The value runs to the end of the line, which is how the label gets two words and the tint
  // three numbers. An object is given by its name.
  m->Run(
      "set Probe.count 9\nset Probe.speed 1.25\nset Probe.flag true\nset Probe.label two words\n"
      "set Probe.tint 0 1 0\nset Probe.target Spot\nset Probe.numbers[0] 42\nset Probe.items[2] Panel");
  EXPECT_EQ(ctrl().count, 9);
  EXPECT_FLOAT_EQ(ctrl().speed, 1.25f);
  EXPECT_TRUE(ctrl().flag);
  EXPECT_EQ(ctrl().label, "two words");
  // Three numbers are enough for a colour and give alpha 1. The scene's tint has alpha 1 too, so
  // this does not show whether alpha is kept or filled in.
  EXPECT_EQ(ctrl().tint, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(m->Run("get Probe.target\nget Probe.numbers\nget Probe.items[2]"), "Spot:active\n42 6 7\nPanel:active\n");
  m->Run("set Probe.target none");
  EXPECT_FALSE(ctrl().target);
  EXPECT_EQ(Fails("set Probe.count ten"), "Probe.count: not a whole number: ten");
  // A number too large for the field is refused with the same message as text, instead of being
  // cut down to fit.
  EXPECT_EQ(Fails("set Probe.count 99999999999"), "Probe.count: not a whole number: 99999999999");
  EXPECT_EQ(Fails("set Probe.flag maybe"), "Probe.flag: not true or false: maybe");
  EXPECT_EQ(Fails("set Probe.target Nobody"), "Probe.target: no object named 'Nobody'");
  EXPECT_EQ(Fails("set Probe.numbers[3] 1"), "Probe.numbers has 3 elements");
  EXPECT_EQ(Fails("set Probe.numbers[1] x"), "Probe.numbers[1]: not a whole number: x");
  EXPECT_EQ(Fails("set Probe.count"), "usage: set <Type>.<field> <value>");
  EXPECT_EQ(ctrl().count, 9) << "a failed set writes nothing";
}

// These fields belong to the type and not to an instance, and they use the same Type.field paths
// as instance fields, including a path on through a reference.
TEST_F(ConsoleTest, GetAndSetProcessWideFields) {
  EXPECT_EQ(m->Run("get Probe.shared\nget Probe.sharedFlag\nget Probe.sharedText\nget Probe.sharedRef"),
            "0\nfalse\nstart\nnone\n");
  m->Run(
      "set Probe.shared -12\nset Probe.sharedFlag true\nset Probe.sharedText hello world\nset Probe.sharedRef Panel");
  EXPECT_EQ(Probe::shared, -12);
  EXPECT_EQ(m->Run("get Probe.sharedFlag\nget Probe.sharedText\nget Probe.sharedRef\nget Probe.sharedRef.text"),
            "true\nhello world\nPanel:active\nScore 10\n");
  // They need no instance, and keep their values across scene loads.
  m->Run("scene MainMenu");
  // The number survives the load, but Panel went away with scene 0, so the shared reference to it
  // now reads none instead of pointing at a dead object.
  EXPECT_EQ(m->Run("get Probe.shared\nget Probe.sharedRef"), "-12\nnone\n");
}

TEST_F(ConsoleTest, PrefReadsAndWritesTheStore) {
  EXPECT_EQ(m->Run("pref Cash"), "0\n");
  // With a value, pref writes and prints nothing; without one it reads, and a key that was not set
  // reads as 0.
  m->Run("pref Cash 500\npref Sound 1");
  EXPECT_EQ(m->prefs.GetInt("Cash"), 500);
  // Keys are case-sensitive: Cash holds 500 while cash is a different, unset key.
  EXPECT_EQ(m->Run("pref Cash\npref cash"), "500\n0\n");
  m->Run("pref Cash -2147483648");
  EXPECT_EQ(m->prefs.GetInt("Cash"), INT32_MIN);
  EXPECT_EQ(Fails("pref Cash lots"), "a preference is a 32-bit integer, not 'lots'");
  // One above the largest 32-bit integer, 2147483647. The smallest, -2147483648, is accepted
  // above, so both ends of the range are covered.
  EXPECT_EQ(Fails("pref Cash 2147483648"), "a preference is a 32-bit integer, not '2147483648'");
  EXPECT_EQ(Fails("pref"), "usage: pref <key> [value]");
}

// Reading the log also uses it up: the second log prints nothing. Lines written straight to the
// log and lines from a component's operation come out together, in the order they were written.
TEST_F(ConsoleTest, LogPrintsTheLinesSinceTheLastLog) {
  m->log.Write("fail..");
  m->Run("call Probe.Say Player a gya");
  EXPECT_EQ(m->Run("log"), "fail..\nPlayer a gya\n");
  EXPECT_EQ(m->Run("log"), "");
  m->log.Write("exit");
  // An expect that holds prints nothing, even though the log command inside it did print.
  EXPECT_EQ(m->Run("expect log contains exit"), "");
}

TEST_F(ConsoleTest, PressTapsButtonsByObjectOrByOperation) {
  m->Run("press Play Button");
  EXPECT_EQ(ctrl().count, 5);
  // By operation, a button is found through what its onClick calls. The argument narrows the
  // choice to an exact match; without one, the pressable Play Button is used even though Locked is
  // also bound to Probe.Add. Count goes 5, 7, 9.
  m->Run("press Probe.Add 2\npress Probe.Add");
  EXPECT_EQ(ctrl().count, 9);
  EXPECT_EQ(Fails("press Locked"), "the button 'Locked' is not pressable");
  EXPECT_EQ(Fails("press Gone"), "the button 'Gone' is hidden");
  EXPECT_EQ(Fails("press Probe.Bump"), "the button for Probe.Bump is hidden");
  EXPECT_EQ(Fails("press Probe.Add 100"), "the button for Probe.Add is not pressable");
  // An argument that no button carries is an error. The console does not fall back to calling the
  // operation itself, since press stands for a tap on a real button.
  EXPECT_EQ(Fails("press Probe.Add 7"), "no button is bound to Probe.Add 7");
  EXPECT_EQ(Fails("press Panel"), "'Panel' is not a button");
  EXPECT_EQ(Fails("press Nobody"), "no object named 'Nobody'");
  // None of the refused presses reached Ctrl: Locked would have added 100 and Gone 1.
  EXPECT_EQ(ctrl().count, 9);
  m->world().Find("Locked")->Get<eng::Button>()->pressable = true;
  m->Run("press Locked");
  EXPECT_EQ(ctrl().count, 109);
}

// The argument is either an object name, which may contain spaces, or a path to a reference. An
// inactive object prints 0, while a name that matches nothing is an error.
TEST_F(ConsoleTest, ActivePrintsOneOrZero) {
  EXPECT_EQ(m->Run("active Panel\nactive Hidden\nactive Play Button\nactive Probe.target\nactive Probe.items[1]"),
            "1\n0\n1\n1\n0\n");
  m->world().Find("Panel")->SetActive(false);
  EXPECT_EQ(m->Run("active Panel\nactive Probe.target"), "0\n0\n");
  EXPECT_EQ(Fails("active Nobody"), "no object named 'Nobody'");
  EXPECT_EQ(Fails("active Probe.count"), "Probe.count refers to no object");
}

TEST_F(ConsoleTest, ContactDeliversPhysicsEventsByTag) {
  ProbeEvents().clear();
  m->Run("contact enter Finish");
  EXPECT_EQ(ProbeEvents(), std::vector<std::string>{"Ctrl:TriggerEnter:Finish"}) << "to the object tagged Player";
  ProbeEvents().clear();
  // The tags need not exist on any object in the scene. Enter and begin deliver one event each,
  // but stay and end do not say whether the contact is a trigger or a collision, so they deliver
  // both: the three lines here give five events.
  m->Run("contact begin cars\ncontact stay Hurdle\ncontact end fail");
  EXPECT_EQ(ProbeEvents(),
            (std::vector<std::string>{"Ctrl:CollisionEnter:cars", "Ctrl:CollisionStay:Hurdle",
                                      "Ctrl:TriggerStay:Hurdle", "Ctrl:CollisionExit:fail", "Ctrl:TriggerExit:fail"}));
  ProbeEvents().clear();
  // The part after "on" picks the receiver in place of the object tagged Player. Hidden exists, so
  // the command succeeds, but nothing is delivered.
  m->Run("contact enter Player on Hidden");
  EXPECT_TRUE(ProbeEvents().empty()) << "an inactive object gets no events";
  EXPECT_EQ(Fails("contact bump Finish"), "contact kind is enter, begin, stay or end, not 'bump'");
  EXPECT_EQ(Fails("contact enter Finish on Nobody"), "no object named 'Nobody'");
  EXPECT_EQ(Fails("contact enter"), "usage: contact <enter|begin|stay|end> <tag> [on <object name>]");
  // Without "on", the receiver is found by its tag at the time of the command, so taking the tag
  // off Ctrl leaves nobody to deliver to.
  m->world().Find("Ctrl")->SetTag("Untagged");
  EXPECT_EQ(Fails("contact enter Finish"), "no active object tagged \"Player\"");
}

// Sides that are both numbers compare by value, so 0.5 equals 0.50; otherwise the text is
// compared. The expected value may contain spaces, as in the tint.
TEST_F(ConsoleTest, ExpectComparesWhatACommandPrinted) {
  m->Run(
      "expect get Probe.count == 3\nexpect get Probe.count != 4\nexpect get Probe.count > 2.5\n"
      "expect get Probe.count <= 3\nexpect get Probe.speed < 1\nexpect get Probe.speed >= 0.5\n"
      "expect get Probe.label == hello\nexpect get Probe.label contains ell\nexpect get Probe.tint == 1 0 0 1\n"
      "expect get Probe.speed == 0.50\nexpect scene == 0");
  EXPECT_EQ(Fails("expect get Probe.count == 4"), "expected get Probe.count == 4, got '3'");
  EXPECT_EQ(Fails("expect get Probe.label contains xyz"), "expected get Probe.label contains xyz, got 'hello'");
  // When the inner command itself fails, its own reason is passed on, not a message about the
  // comparison.
  EXPECT_EQ(Fails("expect get Probe.nope == 1"), "unknown field 'nope' of Probe");
  EXPECT_EQ(Fails("expect get Probe.count"),
            "usage: expect <command ...> <==|!=|<|<=|>|>=> <value> | expect <command ...> contains <text>");
}

TEST_F(ConsoleTest, CallAndStartReachTheLiveInstance) {
  m->Run("call Probe.Add 5\ncall Probe.Bump");
  // From 3, Add 5 gives 8 and Bump adds 1. The inactive Hidden keeps its 50, checked next through
  // FindAny because Hidden is not active.
  EXPECT_EQ(ctrl().count, 9);
  EXPECT_EQ(m->world().FindAny("Hidden")->Get<Probe>()->count, 50);
  EXPECT_EQ(Fails("call Probe.Add x"), "Probe.Add takes a whole number, not 'x'");
  EXPECT_EQ(Fails("call Probe.Bump 3"), "Probe.Bump takes no argument");
  EXPECT_EQ(Fails("call Probe.Fly"), "Probe has no operation 'Fly'");
  EXPECT_EQ(Fails("call Nope.Fly"), "unknown type 'Nope'");
  ProbeEvents().clear();
  // A sequence runs over several frames, so the wait gives both steps time to happen before the
  // events are compared.
  m->Run("start Probe.Steps\nwait 1");
  EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"Ctrl:step1", "Ctrl:step2"}));
  EXPECT_EQ(Fails("start Probe.Nope"), "Probe has no sequence 'Nope'");
}

// A step counts frames, wait counts game time and wait-real counts real time. The frame counter is
// followed from one starting value, so each expected total builds on the commands before it.
TEST_F(ConsoleTest, StepWaitAndTimeScale) {
  uint64_t f0 = m->world().time().frameCount;
  m->Run("step\nstep 9");
  EXPECT_EQ(m->world().time().frameCount, f0 + 10);
  m->Run("wait 0.5");
  // Half a second at the default 60 frames a second is 30 frames, on top of the 10 already
  // stepped.
  EXPECT_EQ(m->world().time().frameCount, f0 + 40);
  EXPECT_EQ(m->Run("timescale"), "1\n");
  m->world().time().timeScale = 0.01f;
  EXPECT_EQ(m->Run("timescale"), "0.01\n");
  // The time scale does not affect wait-real: one second is 60 frames here. The wait of 0.01 game
  // seconds below also takes one real second at scale 0.01, so another 60, give or take one for
  // rounding.
  m->Run("wait-real 1");
  EXPECT_EQ(m->world().time().frameCount, f0 + 100);
  m->Run("wait 0.01");
  EXPECT_NEAR(static_cast<double>(m->world().time().frameCount), f0 + 160, 1);
  m->world().time().timeScale = 1;
  // At scale 1, frames of 0.1 s cover one second in 10 frames instead of 60.
  m->Run("dt 0.1\nwait 1");
  EXPECT_NEAR(static_cast<double>(m->world().time().frameCount), f0 + 170, 1);
  EXPECT_EQ(Fails("step x"), "step takes a frame count from 0 to 1000000, not 'x'");
  EXPECT_EQ(Fails("wait -1"), "a wait cannot be negative");
  EXPECT_EQ(Fails("dt 2"), "dt takes seconds from 0.001 to 0.25 (the longest frame), not '2'");
  // Must come last, because with game time stopped a wait could not end; the console refuses it
  // instead of looping.
  m->world().time().timeScale = 0;
  EXPECT_EQ(Fails("wait 1"), "the time scale is 0: game time does not pass");
}

TEST_F(ConsoleTest, SceneLoadsAndPrints) {
  EXPECT_EQ(m->Run("scene"), "0\n");
  m->Run("scene 1");
  EXPECT_EQ(m->Run("scene\nget Probe.count"), "1\n1\n");
  // Cleared after scene 1 has loaded, so the list holds just the reload: the old Menu is taken
  // down before the new one wakes, and the command returns after the new one's first Update.
  ProbeEvents().clear();
  m->Run("scene MainMenu");
  EXPECT_EQ(ProbeEvents(), (std::vector<std::string>{"Menu:OnDisable", "Menu:OnDestroy", "Menu:Awake", "Menu:OnEnable",
                                                     "Menu:Start", "Menu:Update"}))
      << "a reload rebuilds the scene and runs frames until it has started";
  EXPECT_EQ(Fails("scene 2"), "no scene with build index 2");
  EXPECT_EQ(Fails("scene Nowhere"), "no scene named 'Nowhere'");
}

TEST_F(ConsoleTest, CommentsBlankLinesAndUnknownCommands) {
  // A comment may follow a command on the same line, and blank lines are skipped. Echo keeps the
  // two spaces between its words, so the text is not rebuilt from split words.
  EXPECT_EQ(m->Run("# a comment\n\n   \nget Probe.count   # the count\necho hello  world"), "3\nhello  world\n");
  EXPECT_EQ(Fails("fly away"), "unknown command 'fly'");
  EXPECT_EQ(Fails("drive 1 0 0"), "drive: not available yet") << "no car part in this world";
  EXPECT_EQ(Fails("screenshot a.png"), "screenshot: needs the game window (not --headless)");
  EXPECT_EQ(Fails("timescale 2 3"), "usage: timescale [value]");
}

TEST_F(ConsoleTest, ScriptsStopAtTheFirstFailureNamingTheLine) {
  std::istringstream in("get Probe.count\n# comment\nexpect get Probe.count == 4\necho never\n");
  std::ostringstream out, err;
  EXPECT_EQ(m->console().RunScript(in, "t.txt", out, err), 1);
  EXPECT_EQ(out.str(), "3\n");
  EXPECT_EQ(err.str(), "t.txt:3: expect get Probe.count == 4: expected get Probe.count == 4, got '3'\n");
}

// Both ways of quitting end the script with status 0, so a quit is not a failure.
TEST_F(ConsoleTest, QuitEndsTheScriptAndSoDoesTheGamesOwnQuit) {
  std::istringstream a("echo one\nquit\necho two\n");
  std::ostringstream out, err;
  EXPECT_EQ(m->console().RunScript(a, "a", out, err), 0);
  EXPECT_EQ(out.str(), "one\n");
  EXPECT_TRUE(m->console().quitRequested());

  MiniWorld m2(data.path());
  m2.Run("scene 0");
  // The request is already set before the script starts, so not even the first line has an effect:
  // the frame count stays the same and nothing is echoed.
  m2.quit.requested = true;  // as a Quit button would
  uint64_t frames = m2.world().time().frameCount;
  std::istringstream b("step 100\necho after\n");
  std::ostringstream out2;
  EXPECT_EQ(m2.console().RunScript(b, "b", out2, err), 0);
  EXPECT_EQ(m2.world().time().frameCount, frames);
  EXPECT_EQ(out2.str(), "");
}

TEST_F(ConsoleTest, HelpListsEveryCommandWithItsUsage) {
  // Added before help runs, so the new command must appear in the listing. Its output has no line
  // end of its own, yet Run returns it with one.
  m->console().AddCommand("probe-cmd", [](const std::vector<std::string>&, std::string& out, std::string&) {
    out = "probed";
    return true;
  });
  std::string all = m->Run("help");
  std::istringstream lines(all);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  const auto& table = m->console().commands();
  ASSERT_EQ(got.size(), table.size());
  // rfind with position 0 can match only at the start, so this checks that each help line begins
  // with its command's usage, in table order.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(got[i].rfind(table[i].usage, 0), 0u) << got[i];
  std::vector<std::string> listed;
  // The first word of a help line is the command's name.
  for (auto& l : got) listed.push_back(eng::SplitWords(l)[0]);
  for (const char* name :
       {"scene", "wait", "dt", "expect", "drive", "bot", "screenshot", "ads", "timescale", "help", "probe-cmd"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  EXPECT_EQ(m->Run("help wait"), "wait <seconds>  run frames until that much game time has passed\n");
  EXPECT_EQ(m->Run("probe-cmd"), "probed\n") << "an added command runs from the same table";
  EXPECT_EQ(Fails("help fly"), "unknown command 'fly'");
  // A wrong argument count reads the same for every command: its usage.
  for (const char* line : {"wait", "dt 1 2", "get", "pref", "drive 1", "log x", "quit now", "help a b"}) {
    std::string name = eng::SplitWords(line)[0];
    // The usage is taken from the table, so the test follows a changed usage text without being
    // edited. The assert on the next line keeps a missing name from dereferencing the end
    // iterator.
    auto row = std::find_if(table.begin(), table.end(), [&](auto& c) { return c.name == name; });
    ASSERT_NE(row, table.end()) << name;
    // Arguments are counted before anything else is checked: "drive 1" reports its usage here,
    // while "drive 1 0 0" in the same kind of world says drive is not available.
    EXPECT_EQ(Fails(line), "usage: " + row->usage) << line;
  }
}

TEST_F(ConsoleTest, LimitsKeepEveryScriptFinite) {
  // An expect prints nothing, so each outer one checks that it `contains` "".
  auto nested = [](int depth) {
    // For depth 2 this builds "expect expect echo 1 == 1 contains": the innermost expect compares
    // the echo, and each level around it adds one trailing contains.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "expect ";
    s += "echo 1 == 1";
    for (int i = 1; i < depth; ++i) s += " contains";
    return s;
  };
  // A case may hold several lines. The last one below needs its first two to set up the frame
  // length and time scale: 20 s at 0.001 * 0.01 s a frame would be 2000000 frames, twice the
  // limit.
  struct Case {
    std::string line;
    std::string error;  // empty: the line holds
  };
  const Case cases[] = {
      {"dt 1e-14", "dt takes seconds from 0.001 to 0.25 (the longest frame), not '1e-14'"},
      {"dt 1e-30", "dt takes seconds from 0.001 to 0.25 (the longest frame), not '1e-30'"},
      {"dt nan", "dt takes seconds from 0.001 to 0.25 (the longest frame), not 'nan'"},
      {"wait 3601", "wait takes at most 3600 seconds, not '3601'"},
      {"wait-real 1e9", "wait-real takes at most 3600 seconds, not '1e9'"},
      {"wait inf", "wait takes seconds, not 'inf'"},
      {"step 1000001", "step takes a frame count from 0 to 1000000, not '1000001'"},
      {"timescale -1", "timescale takes a value from 0 to 100, not '-1'"},
      {"timescale 101", "timescale takes a value from 0 to 100, not '101'"},
      {"timescale nan", "timescale takes a value from 0 to 100, not 'nan'"},
      {nested(8), ""},
      {nested(9), "expect nests at most 8 deep"},
      {nested(100000), "expect nests at most 8 deep"},
      // The smallest frame at a slow time scale: refused before it runs a frame.
      {"dt 0.001\ntimescale 0.01\nwait 20",
       "a wait of 20 s takes more than 1000000 frames at dt 0.001 and time scale 0.01"},
  };
  for (const Case& c : cases) {
    // The trace is cut to 60 characters because the deepest nested line is over a million
    // characters long.
    SCOPED_TRACE(c.line.substr(0, 60));
    // A new world for each case keeps a frame length or time scale set by one from changing the
    // next.
    MiniWorld w(data.path());
    w.Run("scene 0");
    // Taken before the first line of the case, so it also shows that setting dt and timescale runs
    // no frames.
    uint64_t frames = w.world().time().frameCount;
    std::istringstream lines(c.line);
    std::string line, out, err;
    bool ok = true;
    while (ok && std::getline(lines, line)) ok = w.TryRun(line, out, err);
    EXPECT_EQ(ok, c.error.empty()) << err;
    EXPECT_EQ(err, c.error);
    if (!c.error.empty()) { EXPECT_EQ(w.world().time().frameCount, frames) << "a refused line runs no frames"; }
  }
  // The time scale a script sets is the one waits run at.
  m->Run("dt 0.1\ntimescale 2\nwait 1");
  EXPECT_EQ(m->Run("timescale"), "2\n");
  uint64_t f0 = m->world().time().frameCount;
  m->Run("wait 1");
  // Each frame moves game time by 0.1 * 2 = 0.2 s, so one second takes 5 frames. The same wait at
  // scale 1 would take 10.
  EXPECT_EQ(m->world().time().frameCount, f0 + 5);
}
