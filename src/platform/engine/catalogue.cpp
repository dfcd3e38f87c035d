/*
 * Parses a binary message file into a map, then answers lookups for texts as they are drawn.
 * Translate asks its cache first and then Lookup, which tries the whole text, the shape TextShape
 * makes of it, and last its two halves; FillList puts the numbers back into a translated shape.
 * LanguageCandidates and SystemLanguages turn environment settings into an ordered list of names,
 * and UseLanguage loads from such a list into the single shared catalogue. Load and Clear empty
 * the cache whenever they change the map, since cached texts belong to one language.
 */
#include "platform/engine/catalogue.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Nothing a menu shows comes near this; a bigger file is not a catalogue of ours.
constexpr size_t kMaxCatalogueBytes = 16u << 20;
// Drawn texts kept before the store starts again (clocks make a new one each frame).
constexpr size_t kMaxShown = 4096;

// Builds words byte by byte, so neither alignment nor the host's byte order matters; unswapped
// means lowest byte first. It holds a reference, so the string must outlive the reader.
struct MoReader {
  const std::string& bytes;
  bool swapped = false;
  bool U32(size_t at, uint32_t& v) const {
    // `at` is compared first, since the subtraction would wrap round if `at` lay past the end.
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    v = swapped ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    return true;
  }
  // Entry `i` of the string table at `table`.
  bool Text(uint32_t table, uint32_t i, std::string& out) const {
    // A table entry is two words, length then offset, so entry 3 starts 24 bytes into the table.
    uint32_t len = 0, off = 0;
    if (!U32(size_t{table} + size_t{i} * 8, len) || !U32(size_t{table} + size_t{i} * 8 + 4, off)) return false;
    if (off > bytes.size() || bytes.size() - off < len) return false;
    out.assign(bytes, off, len);
    return true;
  }
};

}  // namespace

bool Catalogue::Load(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot open";
    return false;
  }
  std::string bytes;
  char buf[65536];
  // The last, partial chunk makes read fail yet leaves gcount above zero; without the second test
  // the file's tail would be lost.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxCatalogueBytes) {
      err = path + ": larger than a catalogue can be";
      return false;
    }
  }
  MoReader r{bytes};
  uint32_t magic = 0, revision = 0, count = 0, ids = 0, strs = 0;
  if (!r.U32(0, magic) || (magic != 0x950412de && magic != 0xde120495)) {
    err = path + ": not a gettext catalogue (.mo)";
    return false;
  }
  // Set before the other header words are read. The magic number was read unswapped, so a file in
  // the other byte order shows it reversed.
  r.swapped = magic == 0xde120495;
  if (!r.U32(4, revision) || !r.U32(8, count) || !r.U32(12, ids) || !r.U32(16, strs) || revision >> 16 > 1) {
    err = path + ": not a catalogue this game reads (revision " + std::to_string(revision >> 16) + ")";
    return false;
  }
  // Filled apart from map_, so a failure halfway leaves the held texts untouched.
  std::unordered_map<std::string, std::string> map;
  for (uint32_t i = 0; i < count; ++i) {
    std::string id, str;
    if (!r.Text(ids, i, id) || !r.Text(strs, i, str)) {
      err = path + ": entry " + std::to_string(i) + " lies outside the file";
      return false;
    }
    if (id.empty()) {
      // The header: the file's texts must be UTF-8, the font's and the game's encoding.
      const auto at = str.find("charset=");
      // 8 is the length of "charset=" and 5 that of "utf-8". A header naming no charset passes;
      // "charset=UTF-16" is cut to "utf-1" and refused.
      std::string charset = at == std::string::npos ? "utf-8" : str.substr(at + 8, 5);
      for (char& ch : charset) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (charset != "utf-8") {
        err = path + ": not UTF-8 (" + str.substr(at, str.find('\n', at) - at) + ")";
        return false;
      }
      continue;
    }
    if (id.find('\x04') != std::string::npos) continue;  // a text with a context: none are used
    id.resize(std::min(id.size(), id.find('\0')));       // a plural's first form
    str.resize(std::min(str.size(), str.find('\0')));
    // An entry without a translation stays out, so Find gives null and the English is shown rather
    // than a blank.
    if (!str.empty()) map[id] = str;
  }
  map_ = std::move(map);
  shown_.clear();
  return true;
}

void Catalogue::Clear() {
  map_.clear();
  shown_.clear();
}

const std::string* Catalogue::Find(std::string_view msgid) const {
  auto it = map_.find(std::string(msgid));
  return it == map_.end() ? nullptr : &it->second;
}

namespace {

// Leaves `out` alone when it returns false. `depth` is 0 for the whole text and 1 for a half; a
// half may still match by its shape but is not split again.
bool Lookup(const Catalogue& c, std::string_view text, std::string& out, int depth) {
  if (const std::string* t = c.Find(text)) {
    out = *t;
    return true;
  }
  std::vector<std::string> numbers;
  const std::string shape = TextShape(text, &numbers);
  if (!numbers.empty())
    if (const std::string* t = c.Find(shape)) {
      out = FillList(*t, numbers);
      return true;
    }
  const auto colon = text.rfind(": ");
  if (colon == std::string_view::npos || depth > 0) return false;
  std::string head, tail;
  const bool h = Lookup(c, text.substr(0, colon), head, depth + 1);
  const bool t = Lookup(c, text.substr(colon + 2), tail, depth + 1);
  if (!h && !t) return false;
  // One known half is enough: the other stays as written, so a label is translated even beside a
  // value the catalogue does not hold.
  if (!h) head = text.substr(0, colon);
  if (!t) tail = text.substr(colon + 2);
  // Joined as the language writes a label and its value (French puts a space before the colon).
  const std::string* join = c.Find(N_("%s: %s"));
  out = join ? FillList(*join, {head, tail}) : head + ": " + tail;
  return true;
}

}  // namespace

// Texts without a translation are cached too, so they do not repeat the whole search each frame.
// It writes shown_ although const, so two threads must not call it on one catalogue at once.
std::string Catalogue::Translate(std::string_view text) const {
  if (map_.empty() || text.empty()) return std::string(text);
  std::string key(text);
  if (auto it = shown_.find(key); it != shown_.end()) return it->second;
  std::string out;
  if (!Lookup(*this, text, out, 0)) out = key;
  if (shown_.size() >= kMaxShown) shown_.clear();
  shown_.emplace(std::move(key), out);
  return out;
}

// Goes past the cache, because a cached text does not tell whether it was found or fell through
// unchanged.
bool Catalogue::Knows(std::string_view text) const {
  std::string out;
  return Lookup(*this, text, out, 0);
}

// "50% of 1,000" becomes "%d%% of %s" with 50 and 1,000. A separator counts only with a digit
// after it, so the full stop in "LEVEL 5." stays outside the number. Without numbers, % is not
// doubled and `numbers` is not touched.
std::string TextShape(std::string_view text, std::vector<std::string>* numbers) {
  std::string out;
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) {
      out += text[i] == '%' ? "%%" : std::string(1, text[i]);
      ++i;
      continue;
    }
    size_t j = i;
    bool whole = true;
    while (j < text.size() && IsDigit(text[j])) ++j;
    // 1:05.3, 2.5, 1,000: one number with its separators.
    while (j + 1 < text.size() && (text[j] == '.' || text[j] == ':' || text[j] == ',') && IsDigit(text[j + 1])) {
      whole = false;
      ++j;
      while (j < text.size() && IsDigit(text[j])) ++j;
    }
    found.emplace_back(text.substr(i, j - i));
    out += whole ? "%d" : "%s";
    i = j;
  }
  if (found.empty()) return std::string(text);
  if (numbers) *numbers = std::move(found);
  return out;
}

// A numbered placeholder picks its argument without moving `next`: "%2$s of %1$s" with 3 and 10
// gives "10 of 3".
std::string FillList(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %d, %s, or %N$d / %N$s.
    size_t j = i + 1, which = next;
    if (IsDigit(format[j])) {
      size_t n = 0;
      while (j < format.size() && IsDigit(format[j]) && n < 1000) n = n * 10 + static_cast<size_t>(format[j++] - '0');
      if (j < format.size() && format[j] == '$' && n > 0) {
        which = n - 1;
        ++j;
      } else {
        // "%5d" ends up here, as no $ follows the 5: the % is written out and "5d" follows as
        // plain text.
        j = format.size();  // not a placeholder
      }
    } else {
      ++next;
    }
    if (j < format.size() && (format[j] == 'd' || format[j] == 's')) {
      if (which < args.size()) out += args[which];
      i = j;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Fill(std::string_view format, std::initializer_list<std::string_view> args) {
  std::vector<std::string> list;
  for (std::string_view a : args) list.emplace_back(a);
  return FillList(format, list);
}

std::vector<std::string> LanguageCandidates(std::string_view locale) {
  // language[_TERRITORY][.codeset][@modifier]
  std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {"en"};
  std::vector<std::string> out{std::string(name)};
  if (auto u = name.find('_'); u != std::string_view::npos) out.emplace_back(name.substr(0, u));
  // "en_GB" yields en_GB and then en, which folds to en alone.
  if (out.back() == "en") return {"en"};
  return out;
}

// A variable set to an empty string counts as unset. The locale's names follow those of LANGUAGE
// as a fallback: LANGUAGE=de:fr with LANG=it_IT.UTF-8 gives de, fr, it_IT, it.
std::vector<std::string> SystemLanguages() {
  auto set = [](const char* n) -> const char* {
    const char* v = std::getenv(n);
    return v && *v ? v : nullptr;
  };
  std::vector<std::string> out;
  const char* locale = set("LC_ALL");
  if (!locale) locale = set("LC_MESSAGES");
  if (!locale) locale = set("LANG");
  // LANGUAGE counts unless the locale is C (as gettext has it).
  const bool plain = !locale || LanguageCandidates(locale) == std::vector<std::string>{"en"};
  if (const char* list = set("LANGUAGE"); list && !(locale && plain)) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // An empty item, as in "de::fr", would come back as "en" and stop UseLanguage before it
      // reached fr, so it is dropped.
      for (std::string& c : LanguageCandidates(rest.substr(0, colon)))
        if (!rest.substr(0, colon).empty()) out.push_back(std::move(c));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  if (locale)
    for (std::string& c : LanguageCandidates(locale)) out.push_back(std::move(c));
  if (out.empty()) out.emplace_back("en");
  return out;
}

namespace {

Catalogue& Shown() {
  static Catalogue c;
  return c;
}

std::string& ShownName() {
  static std::string n = "en";
  return n;
}

}  // namespace

// The same object for the whole run: a kept reference sees the next language, but a pointer got
// from its Find does not outlive a switch.
const Catalogue& ShownWords() { return Shown(); }
const std::string& ShownLanguage() { return ShownName(); }

// `err` must come in empty, because the final result is read from it.
bool UseLanguage(const std::string& folder, const std::vector<std::string>& candidates, std::string& err) {
  for (const std::string& c : candidates) {
    if (c == "en") break;
    const std::string path = folder + "/" + c + "/LC_MESSAGES/parking.mo";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    // A catalogue that is there but does not load ends the search; later candidates are not tried,
    // and English is shown.
    if (!Shown().Load(path, err)) break;
    ShownName() = c;
    return true;
  }
  Shown().Clear();
  ShownName() = "en";
  return err.empty();
}

}  // namespace eng
