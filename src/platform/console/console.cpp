/*
 * Runs text commands against a World, one line at a time, for scripts and for callers of Run.
 * RunScript feeds lines to Run, which strips the comment, splits the words, finds the command's
 * row in table_, checks the argument count and calls the row's handler. A handler answers with
 * true and perhaps text in out, or with false and the reason in err, and RunScript stops at the
 * first false. Commands that let time pass call World::Frame with the shared frame time dt_, while
 * CmdExpect calls back into Run to test what another command printed.
 */
#include "platform/console/console.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/engine/components.h"

namespace eng {

namespace {

using L = ConsoleLimits;

// The whole text has to be a finite number: "12" passes, "12s" and "nan" do not, so CmdExpect
// compares those as text. v may be written even when the answer is false.
bool IsNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == 0 && std::isfinite(v);
}

// After the first `n` words of `text`, spaces kept.
std::string_view SkipWords(std::string_view text, size_t n) {
  // Each round passes the spaces before a word and then the word. Two words skipped from "T.op  a
  // b" leave "b", and one leaves "a  b" with its inner spaces.
  size_t i = 0;
  for (size_t k = 0; k < n; ++k) {
    while (i < text.size() && text[i] == ' ') ++i;
    while (i < text.size() && text[i] != ' ') ++i;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

}  // namespace

// There is no quoting, so an object name with spaces arrives as several words; handlers that need
// it whole take Line::text or After instead.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// A # counts only at the start of a word: "press Door#2 # tap" keeps "press Door#2 " with its last
// space, which Run trims.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

std::string TrimSpace(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

// text already begins after the command's name, so for "set T.f a  b" After(1) is "a  b".
std::string_view Console::Line::After(size_t n) const { return SkipWords(text, n); }

Console::Console(World& w, DebugLog& log) : w_(w), log_(log), capture_(std::make_unique<LogCapture>(log)) {
  AddBuiltins();
}
Console::~Console() = default;

// The table, in the order `help` lists it. Rows without a handler belong to
// engine parts that add theirs (AddCommand).
void Console::AddBuiltins() {
  using S = std::string;
  // Run checks minArgs and maxArgs before calling, and handlers index l.args on the strength of
  // it; lowering a row's minArgs needs a matching check in its handler. The lambdas hold this, so
  // the table belongs to this one Console object.
  table_ = {
      {.name = "scene",
       .usage = "scene [index|name]",
       .what = "print the active scene's build index, or load a scene and run frames until it has started",
       .maxArgs = 1,
       .run = [this](const Line& l, S& out, S& err) { return CmdScene(l, out, err); }},
      {.name = "step",
       .usage = "step [N]",
       .what = "run N frames (default 1)",
       .maxArgs = 1,
       .run = [this](const Line& l, S&, S& err) { return CmdStep(l, err); }},
      {.name = "wait",
       .usage = "wait <seconds>",
       .what = "run frames until that much game time has passed",
       .minArgs = 1,
       .maxArgs = 1,
       .run = [this](const Line& l, S&, S& err) { return CmdWait(l, false, err); }},
      {.name = "wait-real",
       .usage = "wait-real <seconds>",
       .what = "the same in real (unscaled) time",
       .minArgs = 1,
       .maxArgs = 1,
       .run = [this](const Line& l, S&, S& err) { return CmdWait(l, true, err); }},
      {.name = "dt",
       .usage = "dt <seconds>",
       .what = "frame time of the console's frames (default 1/60)",
       .minArgs = 1,
       .maxArgs = 1,
       .run = [this](const Line& l, S&, S& err) { return CmdDt(l, err); }},
      {.name = "call",
       .usage = "call <Type>.<op> [arg]",
       .what = "call a public operation on the live instance",
       .minArgs = 1,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdCall(l, false, err); }},
      {.name = "start",
       .usage = "start <Type>.<sequence>",
       .what = "start a named sequence on the live instance",
       .minArgs = 1,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdCall(l, true, err); }},
      {.name = "get",
       .usage = "get <Type>.<field>[.<part>]",
       .what = "print a field, or a part of the object it refers to",
       .minArgs = 1,
       .maxArgs = 1,
       .run = [this](const Line& l, S& out, S& err) { return CmdGet(l.args[0], out, err); }},
      {.name = "set",
       .usage = "set <Type>.<field> <value>",
       .what = "write a field",
       .minArgs = 2,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdSet(l.args[0], l.After(1), err); }},
      {.name = "pref",
       .usage = "pref <key> [value]",
       .what = "print, or write, one preference-store value",
       .minArgs = 1,
       .maxArgs = 2,
       .run = [this](const Line& l, S& out, S& err) { return CmdPref(l, out, err); }},
      {.name = "press",
       .usage = "press <object name> | press <Type>.<op> [arg]",
       .what = "tap that button, or the visible button bound to that operation",
       .minArgs = 1,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdPress(l, err); }},
      {.name = "active",
       .usage = "active <object name|Type.field>",
       .what = "print 1 when the object is active in the hierarchy, else 0",
       .minArgs = 1,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S& out, S& err) { return CmdActive(l.text, out, err); }},
      {.name = "contact",
       .usage = "contact <enter|begin|stay|end> <tag> [on <object name>]",
       .what = "deliver a physics event with an object of that tag",
       .minArgs = 2,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdContact(l, err); }},
      {.name = "drive",
       .usage = "drive <throttle> <brake> <steer>",
       .what = "hold these inputs on the active car's controls (0..1, 0..1, -1..1)",
       .minArgs = 3,
       .maxArgs = 3},
      {.name = "bot",
       .usage = "bot [seconds]",
       .what = "drive the active car to its parking spot with the autopilot",
       .maxArgs = 1},
      {.name = "replay", .usage = "replay", .what = "play the last attempt at a level again, from its start"},
      {.name = "watch",
       .usage = "watch",
       .what = "play the last attempt again in a world of its own, changing nothing of the game"},
      {.name = "record",
       .usage = "record <file>",
       .what = "save the last attempt at a level as a recording",
       .minArgs = 1,
       .maxArgs = 1},
      {.name = "play",
       .usage = "play <file>",
       .what = "play a saved recording, from its level's start",
       .minArgs = 1,
       .maxArgs = 1},
      {.name = "timescale",
       .usage = "timescale [value]",
       .what = "print, or set, the global time scale",
       .maxArgs = 1,
       .run = [this](const Line& l, S& out, S& err) { return CmdTimeScale(l, out, err); }},
      {.name = "help",
       .usage = "help [command]",
       .what = "list every command with its usage, or one command's",
       .maxArgs = 1,
       .run = [this](const Line& l, S& out, S& err) { return CmdHelp(l, out, err); }},
      {.name = "log",
       .usage = "log",
       .what = "print the debug-log lines written since the last log",
       .run =
           [this](const Line&, S& out, S&) {
             auto lines = capture_->Take();
             for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
             return true;
           }},
      {.name = "expect",
       .usage = "expect <command ...> <==|!=|<|<=|>|>=> <value> | expect <command ...> contains <text>",
       .what = "run the command and compare what it printed",
       .minArgs = 2,
       .maxArgs = kAnyCount,
       .run = [this](const Line& l, S&, S& err) { return CmdExpect(l, err); }},
      {.name = "screenshot",
       .usage = "screenshot <file.png>",
       .what = "save what the window shows",
       .minArgs = 1,
       .maxArgs = 1,
       .missing = "needs the game window (not --headless)"},
      {.name = "ads",
       .usage = "ads | ads close | ads fail <kind> <load|show>",
       .what = "the ads layer's state; close the ad on screen; fail the next load or show",
       .maxArgs = 3},
      {.name = "mem",
       .usage = "mem",
       .what = "print resident memory in kB",
       .run =
           [](const Line&, S& out, S& err) {
             // The first two figures are total and resident size in pages, so the second is scaled
             // by the page size in kB: 1000 pages of 4096 bytes print 4000.
             long pages = 0, resident = 0;
             std::ifstream statm("/proc/self/statm");
             if (!(statm >> pages >> resident)) {
               err = "cannot read /proc/self/statm";
               return false;
             }
             out = std::to_string(resident * (sysconf(_SC_PAGESIZE) / 1024));
             return true;
           }},
      {.name = "echo",
       .usage = "echo <text>",
       .what = "print the text",
       .maxArgs = kAnyCount,
       .run =
           [](const Line& l, S& out, S&) {
             out = std::string(l.text);
             return true;
           }},
      {.name = "quit",
       .usage = "quit",
       .what = "end the script and the game",
       .run =
           [this](const Line&, S&, S&) {
             quit_ = true;
             return true;
           }},
  };
}

const Console::Command* Console::Find(std::string_view name) const {
  for (const Command& c : table_)
    if (c.name == name) return &c;
  return nullptr;
}

// Replacing the row in place keeps the order help prints; a new name goes to the end. A push may
// move the table, so a pointer from Find must not be kept across this call.
void Console::Add(Command c) {
  for (Command& row : table_)
    if (row.name == c.name) {
      row = std::move(c);
      return;
    }
  table_.push_back(std::move(c));
}

// A row already in the table gets only its handler, so its usage text and argument limits still
// hold: drive keeps its exactly three arguments. A name with no row gets one that accepts any
// count.
void Console::AddCommand(const std::string& name, Handler h) {
  auto run = [h = std::move(h)](const Line& l, std::string& out, std::string& err) { return h(l.args, out, err); };
  for (Command& row : table_)
    if (row.name == name) {
      row.run = std::move(run);
      return;
    }
  table_.push_back({.name = name, .usage = name + " ...", .maxArgs = kAnyCount, .run = std::move(run)});
}

void Console::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested(); ++i) w_.Frame(dt_);
}

// Advances the world until the chosen clock has moved by seconds. Waits that cannot end, or would
// take too many frames, are refused before the first frame runs.
bool Console::RunFor(double seconds, bool real, std::string& err) {
  // Written as a negated test so that NaN is refused as well.
  if (!(seconds >= 0)) {
    err = "a wait cannot be negative";
    return false;
  }
  Time& t = w_.time();
  if (!real && t.timeScale <= 0 && seconds > 0) {
    err = "the time scale is " + FormatFloat(t.timeScale) + ": game time does not pass";
    return false;
  }
  // Game time per frame is dt_ times the scale: at 1/60 s and scale 0.5 a wait of 2 s needs 240
  // frames. The cast keeps the product in double.
  double perFrame = real ? dt_ : static_cast<double>(dt_) * t.timeScale;
  // A zero wait at time scale 0 divides 0 by 0; the NaN compares false, so the wait passes and the
  // loop below does not run.
  if (seconds / perFrame > L::kMaxFrames) {
    err = "a wait of " + FormatFloat(static_cast<float>(seconds)) + " s takes more than " +
          std::to_string(L::kMaxFrames) + " frames at dt " + FormatFloat(dt_) +
          (real ? "" : " and time scale " + FormatFloat(t.timeScale));
    return false;
  }
  double start = real ? t.realtime : t.time;
  // The game may slow time down during the wait: the frame bound still holds.
  int n = 0;
  // The small margin absorbs rounding in the summed frame times; 60 frames of 1/60 s that add up
  // to a hair under 1 s would otherwise cost a 61st frame.
  while ((real ? t.realtime : t.time) - start + 1e-6 < seconds && !quitRequested()) {
    if (++n > L::kMaxFrames) {
      err = "the wait did not end within " + std::to_string(L::kMaxFrames) + " frames (time scale " +
            FormatFloat(t.timeScale) + ")";
      return false;
    }
    // Asked before every frame, since the frame before may have begun the pause. A real-time wait
    // goes on through it.
    if (!real)
      if (std::string why = w_.pausedBecause(); !why.empty()) {
        err = "game time does not pass while " + why;
        return false;
      }
    w_.Frame(dt_);
  }
  return true;
}

// out and err are emptied first, so callers can reuse their strings. A blank or comment-only line
// succeeds and prints nothing.
bool Console::Run(std::string_view rawLine, std::string& out, std::string& err) {
  out.clear();
  err.clear();
  std::string line = TrimSpace(StripComment(rawLine));
  if (line.empty()) return true;
  auto words = SplitWords(line);
  const Command* c = Find(words[0]);
  if (!c) {
    err = "unknown command '" + words[0] + "'";
    return false;
  }
  Line l{{words.begin() + 1, words.end()}, SkipWords(line, 1)};
  int n = static_cast<int>(l.args.size());
  if (n < c->minArgs || (c->maxArgs != kAnyCount && n > c->maxArgs)) {
    err = "usage: " + c->usage;
    return false;
  }
  if (!c->run) {
    err = c->name + ": " + c->missing;
    return false;
  }
  // A handler may replace rows of the table (a part adding its commands), so it runs from a copy.
  auto run = c->run;
  return run(l, out, err);
}

bool Console::CmdScene(const Line& l, std::string& out, std::string& err) {
  if (l.args.empty()) {
    out = std::to_string(w_.activeScene());
    return true;
  }
  const std::string& which = l.args[0];
  SceneSource* src = w_.sceneSource();
  if (!src) {
    err = "no scenes";
    return false;
  }
  int32_t idx;
  // Whatever parses as an integer is an index, so a scene whose name is a number is reachable only
  // by its index.
  if (!ParseInt(which, idx)) {
    idx = src->IndexOf(which);
    if (idx < 0) {
      err = "no scene named '" + which + "'";
      return false;
    }
  }
  if (idx < 0 || idx >= src->Count()) {
    err = "no scene with build index " + which;
    return false;
  }
  // As the game does: asked for during a frame, loaded at its end, started in the next.
  w_.LoadScene(idx);
  // The count is taken after the request and before the frame; if that frame leaves it unchanged,
  // the load was not even tried, which is a different failure from one that was tried and reported
  // an error.
  uint64_t loads = w_.loadsAttempted();
  w_.Frame(dt_);
  if (w_.loadsAttempted() == loads) {
    std::string why = w_.pausedBecause();
    err = "scene " + which + (why.empty() ? " did not load" : " cannot load while " + why);
    return false;
  }
  if (!w_.lastLoadError().empty()) {
    err = w_.lastLoadError();
    return false;
  }
  if (w_.activeScene() != idx) {
    err = "scene " + which + " was replaced by scene " + std::to_string(w_.activeScene()) + " as it loaded";
    return false;
  }
  w_.Frame(dt_);
  return true;
}

bool Console::CmdStep(const Line& l, std::string& err) {
  int32_t n = 1;
  if (!l.args.empty() && (!ParseInt(l.args[0], n) || n < 0 || n > L::kMaxFrames)) {
    err = "step takes a frame count from 0 to " + std::to_string(L::kMaxFrames) + ", not '" + l.args[0] + "'";
    return false;
  }
  Step(n);
  return true;
}

bool Console::CmdWait(const Line& l, bool real, std::string& err) {
  float s;
  const char* cmd = real ? "wait-real" : "wait";
  if (!ParseFloat(l.args[0], s)) {
    err = std::string(cmd) + " takes seconds, not '" + l.args[0] + "'";
    return false;
  }
  if (s > L::kMaxWait) {
    err = std::string(cmd) + " takes at most " + FormatFloat(static_cast<float>(L::kMaxWait)) + " seconds, not '" +
          l.args[0] + "'";
    return false;
  }
  return RunFor(s, real, err);
}

bool Console::CmdDt(const Line& l, std::string& err) {
  float s;
  float most = w_.time().maximumDeltaTime;
  // The upper bound is read from the world each time, so it follows a changed maximumDeltaTime.
  if (!ParseFloat(l.args[0], s) || s < L::kMinFrameTime || s > most) {
    err = "dt takes seconds from " + FormatFloat(L::kMinFrameTime) + " to " + FormatFloat(most) +
          " (the longest frame), not '" + l.args[0] + "'";
    return false;
  }
  dt_ = s;
  return true;
}

bool Console::CmdTimeScale(const Line& l, std::string& out, std::string& err) {
  if (l.args.empty()) {
    out = FormatFloat(w_.time().timeScale);
    return true;
  }
  float v;
  // Zero is allowed and stops game time, after which wait refuses any length above zero while
  // wait-real still runs.
  if (!ParseFloat(l.args[0], v) || v < 0 || v > L::kMaxTimeScale) {
    err = "timescale takes a value from 0 to " + FormatFloat(L::kMaxTimeScale) + ", not '" + l.args[0] + "'";
    return false;
  }
  w_.time().timeScale = v;
  return true;
}

bool Console::CmdPref(const Line& l, std::string& out, std::string& err) {
  PrefStore* p = w_.services().prefs;
  if (!p) {
    err = "no preference store";
    return false;
  }
  if (l.args.size() == 1) {
    out = std::to_string(p->GetInt(l.args[0]));
    return true;
  }
  int32_t v;
  if (!ParseInt(l.args[1], v)) {
    err = "a preference is a 32-bit integer, not '" + l.args[1] + "'";
    return false;
  }
  p->SetInt(l.args[0], v);
  return true;
}

bool Console::CmdHelp(const Line& l, std::string& out, std::string& err) {
  auto row = [](const Command& c, size_t width) {
    std::string u = c.usage;
    // The padding lines up the descriptions: with width 20, "step [N]" gets 12 spaces and then the
    // fixed two. The comparison keeps the unsigned difference from wrapping when width is smaller,
    // as with the 0 passed for a single command.
    if (!c.what.empty()) u += std::string(width > u.size() ? width - u.size() : 0, ' ') + "  " + c.what;
    return u;
  };
  if (!l.args.empty()) {
    const Command* c = Find(l.args[0]);
    if (!c) {
      err = "unknown command '" + l.args[0] + "'";
      return false;
    }
    out = row(*c, 0);
    return true;
  }
  size_t width = 0;
  for (const Command& c : table_) width = std::max(width, c.usage.size());
  for (size_t i = 0; i < table_.size(); ++i) out += (i ? "\n" : "") + row(table_[i], width);
  return true;
}

bool Console::CmdExpect(const Line& l, std::string& err) {
  static const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">", "contains"};
  // The words of the whole line, w[0] the command, as the comparison is found from the end.
  std::vector<std::string> w{"expect"};
  w.insert(w.end(), l.args.begin(), l.args.end());
  size_t opAt = 0;
  // Searching from the right lets the last comparison word decide, and stopping at index 2 keeps
  // at least one word of command. For "expect get T.f >= 3", w[3] is the operator, sub becomes
  // "get T.f" and want "3".
  for (size_t i = w.size(); i-- > 2;) {
    for (const char* op : kOps)
      if (w[i] == op) {
        opAt = i;
        break;
      }
    if (opAt) break;
  }
  // An opAt of 0 means none was found, as no match can lie below 2. Only contains may stand
  // without a value after it.
  if (!opAt || (w[opAt] != "contains" && opAt + 1 >= w.size())) {
    err = "usage: " + Find("expect")->usage;
    return false;
  }
  // An expect may run another through Run, and this bound keeps that recursion from exhausting the
  // stack.
  if (expectDepth_ >= L::kMaxExpectDepth) {
    err = "expect nests at most " + std::to_string(L::kMaxExpectDepth) + " deep";
    return false;
  }
  std::string sub, want;
  // Words are rejoined with single spaces, so "expect echo a  b == a b" holds.
  for (size_t i = 1; i < opAt; ++i) sub += (i > 1 ? " " : "") + w[i];
  for (size_t i = opAt + 1; i < w.size(); ++i) want += (i > opAt + 1 ? " " : "") + w[i];
  std::string got, e;
  ++expectDepth_;
  bool ran = Run(sub, got, e);
  --expectDepth_;
  // A command that fails is a failed expect, whatever the operator; even != does not count it as
  // different.
  if (!ran) {
    err = e;
    return false;
  }
  const std::string& op = w[opAt];
  bool held;
  if (op == "contains") {
    held = got.find(want) != std::string::npos;
  } else {
    double a, b;
    // Numbers are compared as numbers only when both sides are: 1.0 equals 1 and 10 is above 9.
    // Otherwise the order is that of the characters, so 10 comes before 9a. Numeric equality is
    // exact, with no tolerance.
    bool numeric = IsNumber(TrimSpace(got), a) && IsNumber(want, b);
    int cmp;
    if (numeric) cmp = a < b ? -1 : (a > b ? 1 : 0);
    else {
      std::string g = TrimSpace(got);
      cmp = g < want ? -1 : (g > want ? 1 : 0);
    }
    held = op == "=="   ? cmp == 0
           : op == "!=" ? cmp != 0
           : op == "<"  ? cmp < 0
           : op == "<=" ? cmp <= 0
           : op == ">"  ? cmp > 0
                        : cmp >= 0;
  }
  if (!held) {
    err = "expected " + sub + " " + op + " " + want + ", got '" + got + "'";
    return false;
  }
  return true;
}

// Returns 0 when the lines ran out or quit was asked for, 1 at the first failed line, which is
// reported as name:line: text: reason. Later lines are not run.
int Console::RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& errOut) {
  std::string line;
  int lineNo = 0;
  while (!quitRequested() && std::getline(in, line)) {
    ++lineNo;
    std::string printed, err;
    bool ok;
    try {
      ok = Run(line, printed, err);
    } catch (const std::exception& ex) {
      ok = false;
      err = std::string("error while running: ") + ex.what();
    }
    // Printed before the failure report, and flushed so that the text is out even if a later
    // command ends the process.
    if (!printed.empty()) out << printed << "\n" << std::flush;
    if (!ok) {
      errOut << name << ":" << lineNo << ": " << TrimSpace(line) << ": " << err << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace eng
