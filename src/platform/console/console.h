#pragma once
// The developer console: one command a line, `#` starts a comment. Headless,
// it runs frames itself; in the window it runs between frames. Every command,
// the console's own and those other engine parts own (drive, bot, screenshot,
// ads), is a row of one table: its name, argument count, usage and handler.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"

namespace eng {

// The limits that keep every script finite.
struct ConsoleLimits {
  static constexpr float kMinFrameTime = 0.001f;  // dt; the most is the world's longest frame
  static constexpr double kMaxWait = 3600;        // seconds of one wait or wait-real
  static constexpr int kMaxFrames = 1000000;      // frames one step or wait may run
  static constexpr float kMaxTimeScale = 100;
  static constexpr int kMaxExpectDepth = 8;  // expect inside expect
};

class Console {
 public:
  // args: the words after the command. Print to `out`; on failure set `err`
  // to a one-line reason and return false.
  using Handler = std::function<bool(const std::vector<std::string>& args, std::string& out, std::string& err)>;

  // What a command's handler sees of its line.
  struct Line {
    std::vector<std::string> args;  // the words after the command
    std::string_view text;          // the line after the command, as written
    // The text after the first `n` arguments, spaces kept (for texts and names).
    std::string_view After(size_t n) const;
  };
  static constexpr int kAnyCount = -1;
  struct Command {
    std::string name;
    std::string usage;  // "wait <seconds>": for help, and the reason for a wrong argument count
    std::string what;   // one line for help
    int minArgs = 0;
    int maxArgs = 0;                                                           // kAnyCount: no limit
    std::function<bool(const Line&, std::string& out, std::string& err)> run;  // none: not in this build
    std::string missing = "not available yet";                                 // why, when `run` is none
  };

  Console(World& w, DebugLog& log);
  ~Console();

  // A row of the table; one of the same name is replaced in its place.
  void Add(Command c);
  // Gives the named row its handler (the row's usage and count stay); a name
  // the table does not hold yet gets a row of its own taking any arguments.
  void AddCommand(const std::string& name, Handler h);
  const std::vector<Command>& commands() const { return table_; }

  // Runs one line; its printed text goes to `out` (without a final newline).
  bool Run(std::string_view line, std::string& out, std::string& err);
  // Runs a whole script; returns the exit status (0 all held, 1 otherwise).
  int RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& errOut);

  float frameTime() const { return dt_; }
  // True after `quit`, or once the game itself asked to quit (see SetQuitCheck).
  bool quitRequested() const { return quit_ || (quitCheck_ && quitCheck_()); }
  // How the console learns that the game asked to quit: frames and scripts stop.
  void SetQuitCheck(std::function<bool()> check) { quitCheck_ = std::move(check); }
  // Runs frames until `seconds` of game (or real) time have passed.
  bool RunFor(double seconds, bool real, std::string& err);
  void Step(int frames);

 private:
  void AddBuiltins();
  const Command* Find(std::string_view name) const;
  bool CmdScene(const Line& l, std::string& out, std::string& err);
  bool CmdStep(const Line& l, std::string& err);
  bool CmdWait(const Line& l, bool real, std::string& err);
  bool CmdDt(const Line& l, std::string& err);
  bool CmdTimeScale(const Line& l, std::string& out, std::string& err);
  bool CmdPref(const Line& l, std::string& out, std::string& err);
  bool CmdHelp(const Line& l, std::string& out, std::string& err);
  bool CmdExpect(const Line& l, std::string& err);
  // Object and field commands: console_objects.cpp.
  bool CmdGet(std::string_view path, std::string& out, std::string& err);
  bool CmdSet(std::string_view path, std::string_view value, std::string& err);
  bool CmdCall(const Line& l, bool sequence, std::string& err);
  bool CmdPress(const Line& l, std::string& err);
  bool CmdActive(std::string_view what, std::string& out, std::string& err);
  bool CmdContact(const Line& l, std::string& err);

  World& w_;
  DebugLog& log_;
  std::unique_ptr<LogCapture> capture_;
  std::vector<Command> table_;
  std::vector<std::shared_ptr<Object>> contactOthers_;
  std::function<bool()> quitCheck_;
  float dt_ = 1.0f / 60.0f;
  int expectDepth_ = 0;
  bool quit_ = false;
};

// Splits on spaces; no quoting (texts run to the end of the line where a command takes one).
std::vector<std::string> SplitWords(std::string_view line);
// The line without its comment: `#` at the start of the line or of a word.
std::string_view StripComment(std::string_view line);
// Without leading and trailing white space.
std::string TrimSpace(std::string_view s);

}  // namespace eng
