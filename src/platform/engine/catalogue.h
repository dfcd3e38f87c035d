#pragma once
// The words a player reads, in the player's language. Texts stay English
// everywhere in the game (scene files, fields, the console); the front end
// looks each one up here as it draws it, in a gettext catalogue (.mo) built
// from po/<language>.po.
//
// A text made of words and numbers ("LEVEL 5", "TIME 1:05.3") is found by its
// shape: each number stands as %d (a whole number) or %s (one with a point or
// colon), so the catalogue holds "LEVEL %d" once, not a line per number. A
// "Label: value" text not found whole is looked up as its two halves (split
// at the last ": ", so "Gear: drive: E" is "Gear: drive" and "E").
// tools/lang/extract.py applies the same rules to write po/parking.pot.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Marks a literal as a text the player reads, for tools/lang/extract.py; the
// code keeps it English and the front end translates it when drawn.
#define N_(text) text

namespace eng {

class Catalogue {
 public:
  // Reads a gettext .mo file in place of what was held; false with a one-line
  // reason naming the file (what was held is kept then).
  bool Load(const std::string& path, std::string& err);
  void Clear();
  bool empty() const { return map_.empty(); }
  size_t size() const { return map_.size(); }
  // The translation of exactly `msgid`, or null.
  const std::string* Find(std::string_view msgid) const;
  // `text` as shown: translated whole, by its shape or by its halves, else as it is.
  std::string Translate(std::string_view text) const;
  // True when Translate finds `text` in the catalogue (a translation may equal the English).
  bool Knows(std::string_view text) const;

 private:
  std::unordered_map<std::string, std::string> map_;
  // Texts as drawn, kept so a frame's unchanged texts cost one lookup.
  mutable std::unordered_map<std::string, std::string> shown_;
};

// `text` with each number as %d or %s (and any % as %%); `numbers` gets the
// numbers in order. Unchanged (and no numbers) when it holds none.
std::string TextShape(std::string_view text, std::vector<std::string>* numbers = nullptr);
// A format's %d and %s (or %1$d, %2$s ... in a translation that reorders them)
// filled with `args` in order; %% stands for %. A missing argument is left empty.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> args);
std::string FillList(std::string_view format, const std::vector<std::string>& args);

// The catalogue names a locale setting stands for, best first: "pt_BR.UTF-8"
// gives pt_BR then pt; English and C/POSIX give "en" (no catalogue needed).
std::vector<std::string> LanguageCandidates(std::string_view locale);
// The system's choice, from LANGUAGE (a colon-separated list), else the first
// set of LC_ALL, LC_MESSAGES and LANG; "en" when none is set.
std::vector<std::string> SystemLanguages();

// The catalogue the front end draws with (empty: English), and its language.
const Catalogue& ShownWords();
const std::string& ShownLanguage();
// Switches to the first of `candidates` that is English or has
// `folder`/<name>/LC_MESSAGES/parking.mo; English when none has. False with
// a one-line reason when a catalogue that is there does not load.
bool UseLanguage(const std::string& folder, const std::vector<std::string>& candidates, std::string& err);

}  // namespace eng
