#pragma once
// The developer console: one command a line, `#` starts a comment. Headless,
// it runs frames itself; in the window it runs between frames. Commands that
// other engine parts own (drive, bot, screenshot, ads) are added by them; the
// parser knows every name and says "not available" for one nobody added.
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"

namespace eng {

class Console {
 public:
  // args: the words after the command. Print to `out`; on failure set `err`
  // to a one-line reason and return false.
  using Handler = std::function<bool(const std::vector<std::string>& args, std::string& out, std::string& err)>;

  Console(World& w, DebugLog& log);
  ~Console();

  void AddCommand(const std::string& name, Handler h);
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
  bool Dispatch(const std::vector<std::string>& w, std::string_view rest, std::string& out, std::string& err);
  bool CmdScene(const std::vector<std::string>& w, std::string& out, std::string& err);
  bool CmdGet(std::string_view path, std::string& out, std::string& err);
  bool CmdSet(std::string_view path, std::string_view value, std::string& err);
  bool CmdCall(const std::vector<std::string>& w, std::string_view rest, bool sequence, std::string& err);
  bool CmdPress(const std::vector<std::string>& w, std::string_view rest, std::string& err);
  bool CmdActive(std::string_view what, std::string& out, std::string& err);
  bool CmdContact(const std::vector<std::string>& w, std::string& err);
  bool CmdExpect(const std::vector<std::string>& w, std::string& err);

  World& w_;
  DebugLog& log_;
  std::unique_ptr<LogCapture> capture_;
  std::map<std::string, Handler> extra_;
  std::vector<std::shared_ptr<Object>> contactOthers_;
  std::function<bool()> quitCheck_;
  float dt_ = 1.0f / 60.0f;
  bool quit_ = false;
};

// Splits on spaces; no quoting (texts run to the end of the line where a command takes one).
std::vector<std::string> SplitWords(std::string_view line);
// The line without its comment: `#` at the start of the line or of a word.
std::string_view StripComment(std::string_view line);

}  // namespace eng
