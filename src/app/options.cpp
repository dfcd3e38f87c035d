/*
 * Turns command-line arguments into an Options and prints the flags as help text and as a troff
 * manual page. One table, kFlags, feeds all three: ParseOptions looks a name up with FindFlag,
 * gathers its value and calls the entry's apply, while Usage and ManPage walk the same entries in
 * table order. The synopsis in Usage is typed by hand, so a new flag has to be added there too.
 */
#include "app/options.h"

#include <charconv>
#include <iomanip>
#include <sstream>

namespace app {

namespace {

// The whole string has to be digits: "12x" stops at the x and fails, as do "", "-1", "+1" and a
// number past 64 bits. v may change even on false, since "12x" has stored 12 by then.
bool ParseU64(const std::string& s, uint64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

struct Parsed {
  Options& o;
  // Options has no field for --windowed, a window being the default; it is kept here so that
  // ParseOptions can spot a clash with --fullscreen.
  bool windowed = false;
};

// What a flag does with its value (empty for flags that take none); false with `err`.
using Apply = bool (*)(Parsed& p, const std::string& v, std::string& err);

struct Flag {
  const char* name;
  const char* value;  // shown in the help; nullptr: the flag takes no value
  const char* help;
  Apply apply;
};

// The lambdas capture nothing, which lets them convert to the plain function pointer Apply; what
// they change has to come in through Parsed.
constexpr Flag kFlags[] = {
    {.name = "--data-dir",
     .value = "DIR",
     .help = "keep the saved progress in DIR (default: the per-user data folder)",
     .apply =
         [](Parsed& p, const std::string& v, std::string&) {
           p.o.dataDir = v;
           return true;
         }},
    {.name = "--windowed",
     .value = nullptr,
     .help = "play in a window (the default)",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.windowed = true;
           return true;
         }},
    {.name = "--fullscreen",
     .value = nullptr,
     .help = "play on the whole screen",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.fullscreen = true;
           return true;
         }},
    {.name = "--size",
     .value = "WxH",
     .help = "window size in pixels (default 1280x720)",
     .apply =
         [](Parsed& p, const std::string& v, std::string& err) {
           auto x = v.find('x');
           uint64_t w = 0, h = 0;
           // "800x600" splits at index 3 into "800" and "600", while "800x600x2" fails because
           // "600x2" is not a number. The limits are tested on the 64-bit values, before the casts
           // to int could cut them short.
           if (x == std::string::npos || !ParseU64(v.substr(0, x), w) || !ParseU64(v.substr(x + 1), h) || w < 160 ||
               h < 120 || w > 16384 || h > 16384) {
             err = "--size takes WxH between 160x120 and 16384x16384, not '" + v + "'";
             return false;
           }
           p.o.width = static_cast<int>(w);
           p.o.height = static_cast<int>(h);
           return true;
         }},
    {.name = "--mute",
     .value = nullptr,
     .help = "no sound",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.mute = true;
           return true;
         }},
    {.name = "--scene",
     .value = "N|NAME",
     .help = "start at this scene (build index or name; default 0)",
     .apply =
         [](Parsed& p, const std::string& v, std::string&) {
           p.o.scene = v;
           return true;
         }},
    {.name = "--headless",
     .value = nullptr,
     .help = "no window and no audio device; the same frames run",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.headless = true;
           return true;
         }},
    {.name = "--exec",
     .value = "FILE",
     .help = "run console commands from FILE (- for standard input) after start-up; exit 0 when all held",
     .apply =
         [](Parsed& p, const std::string& v, std::string&) {
           p.o.exec = v;
           return true;
         }},
    {.name = "--seed",
     .value = "N",
     .help = "seed the game's random numbers (a whole number), for repeatable runs",
     .apply =
         [](Parsed& p, const std::string& v, std::string& err) {
           if (!ParseU64(v, p.o.seed)) {
             err = "--seed takes a whole number, not '" + v + "'";
             return false;
           }
           // Tells --seed 0 from no --seed, since the field is 0 in both cases.
           p.o.seedGiven = true;
           return true;
         }},
    {.name = "--gles",
     .value = nullptr,
     .help = "draw through an OpenGL ES 3.0 context, as a phone does",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.gles = true;
           return true;
         }},
    {.name = "--help",
     .value = nullptr,
     .help = "print this help and exit",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.help = true;
           return true;
         }},
    {.name = "--version",
     .value = nullptr,
     .help = "print the version and exit",
     .apply =
         [](Parsed& p, const std::string&, std::string&) {
           p.o.version = true;
           return true;
         }},
};

const Flag* FindFlag(std::string_view name) {
  // Swapped before the scan, so -h needs no table entry and gets no help line of its own.
  if (name == "-h") name = "--help";
  for (const Flag& f : kFlags)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

std::string Usage() {
  std::ostringstream s;
  s << "usage: parking [--data-dir DIR] [--windowed|--fullscreen] [--size WxH] [--mute]\n"
       "               [--scene N|NAME] [--headless] [--exec FILE] [--seed N] [--gles]\n"
       "               [--help] [--version]\n"
       "A flag's value follows it (--size 800x600) or an equals sign (--size=800x600).\n";
  for (const Flag& f : kFlags) {
    std::string left = std::string(f.name) + (f.value ? std::string(" ") + f.value : "");
    // setw pads but does not cut: "--data-dir DIR" has 14 characters and gets 4 spaces, while a
    // left part over 18 would push its help text out of line.
    s << "  " << std::left << std::setw(18) << left << " " << f.help << "\n";
  }
  std::string out = s.str();
  out.pop_back();
  return out;
}

namespace {

// troff takes a backslash as an escape and a line starting with '.' or '\'' as a request.
std::string Roff(std::string_view text, bool dashes) {
  std::string out;
  for (char c : text) {
    // With dashes on, "--size" becomes "\-\-size", so troff prints plain minus signs that can be
    // copied into a shell.
    if (c == '\\') out += "\\e";
    else if (c == '-' && dashes) out += "\\-";
    else out += c;
  }
  // \& prints nothing but keeps the dot or quote from coming first on the line. Only the start of
  // the text is checked, so a help text must not hold a line break followed by one of them.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::string ManPage() {
  std::ostringstream s;
  s << ".TH PARKING 6 \"\" \"parking " << kVersion << "\" \"Games\"\n"
    << ".SH NAME\nparking \\- drive a car through an obstacle course and park it on the marked spot\n"
    << ".SH SYNOPSIS\n.B parking\n[\\fIOPTION\\fR]...\n"
    << ".SH DESCRIPTION\n"
       "A single-player 3D car-parking game: pick a mode and a level, drive through the course with the\n"
       "on-screen controls, a keyboard or a game pad, and stop on the marked spot. Parking pays in-game cash\n"
       "and opens the next level; hitting obstacles costs chances.\n"
       "Without options the game opens its window on the main menu.\n"
    << ".SH OPTIONS\n"
       "A flag's value follows it (\\fB\\-\\-size 800x600\\fR) or an equals sign (\\fB\\-\\-size=800x600\\fR).\n";
  for (const Flag& f : kFlags) {
    // .TP takes the next line as its tag, so name and value share one .B line, and the line break
    // after them starts the help as the indented body.
    s << ".TP\n.B " << Roff(f.name, true);
    if (f.value) s << " \\fI" << Roff(f.value, false) << "\\fR";
    s << "\n" << Roff(f.help, false) << "\n";
  }
  s << ".SH FILES\n"
       ".TP\n.I $XDG_DATA_HOME/parking/prefs.db\n"
       "The saved progress and settings (\\fI~/.local/share/parking\\fR when \\fBXDG_DATA_HOME\\fR is unset\n"
       "or not an absolute path).\n"
       ".TP\n.I $XDG_STATE_HOME/parking/parking.log\n"
       "The game's log of what went wrong with saving (\\fI~/.local/state/parking\\fR when\n"
       "\\fBXDG_STATE_HOME\\fR is unset or not an absolute path); with \\fB\\-\\-data\\-dir\\fR, in that folder.\n"
       ".SH ENVIRONMENT\n"
       ".TP\n.B PARKING_DATA\nThe folder of the shipped scenes and models, in place of the installed one.\n"
       ".TP\n.B XDG_DATA_HOME\nWhere the save folder is made (used only when absolute).\n"
       ".TP\n.B XDG_STATE_HOME\nWhere the log's folder is made (used only when absolute).\n"
       ".SH EXIT STATUS\n"
       "0 when the game was closed, or every line of an \\fB\\-\\-exec\\fR script held;\n"
       "1 when a script line failed or the game could not start;\n"
       "2 for a command line it does not take.\n";
  return s.str();
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& err) {
  // Flags write into the caller's Options as they are met, so after a false return it may hold the
  // ones before the bad argument. When --size or another valued flag is repeated, the last one
  // wins.
  Parsed p{o};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a;
    // Being optional, it keeps a missing equals sign apart from an empty value: "--mute=" is
    // refused, and "--size=" does not go on to take the next argument.
    std::optional<std::string> inlineValue;
    if (a.rfind("--", 0) == 0)
      if (auto eq = a.find('='); eq != std::string::npos) {
        // The first equals sign splits, so "--data-dir=a=b" gives the value "a=b".
        name = a.substr(0, eq);
        inlineValue = a.substr(eq + 1);
      }
    const Flag* f = FindFlag(name);
    if (!f) {
      err = a.rfind("-", 0) == 0 ? "unknown flag '" + name + "' (see --help)"
                                 : "unexpected argument '" + a + "' (see --help)";
      return false;
    }
    std::string v;
    if (f->value) {
      // The next argument is taken whatever it looks like, which is how "--exec -" gets its "-";
      // ++i keeps the loop from reading it again as a flag. With none left, v stays empty and is
      // refused below.
      if (inlineValue) v = *inlineValue;
      else if (i + 1 < args.size()) v = args[++i];
      if (v.empty()) {
        err = name + " needs a value";
        return false;
      }
    } else if (inlineValue) {
      err = name + " takes no value, not '" + *inlineValue + "'";
      return false;
    }
    // --help and --version only set a field and do not end the loop, so "--help --nope" still
    // fails.
    if (!f->apply(p, v, err)) return false;
  }
  // Tested after the loop so that the order of the two flags does not matter.
  if (p.windowed && o.fullscreen) {
    err = "--windowed and --fullscreen exclude each other";
    return false;
  }
  return true;
}

}  // namespace app
