// The text catalogue: gettext .mo files made by Debian's msgfmt, the lookups
// by whole text, by shape and by halves, and the language the system names.
#include "platform/engine/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/fixtures.h"

namespace {

using testing_support::TempDir;

// A .po file's entries built into `dir`/<lang>/LC_MESSAGES/parking.mo by msgfmt.
std::string BuildMo(const TempDir& dir, const std::string& lang, const std::string& entries) {
  // The .po stays in the top of `dir`, while the .mo goes into the folder layout that UseLanguage
  // searches later, so one TempDir can hold several languages side by side.
  const std::string po = dir.File(lang + ".po");
  // The entry with the empty msgid is the catalogue's header. Its charset line matters to the
  // loader, which refuses a file that is not UTF-8, and its Plural-Forms line gives the two forms
  // that the msgstr[0] and msgstr[1] entries need. The blank line ends the header before the
  // caller's entries begin.
  dir.Write(lang + ".po",
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=(n "
            "!= 1);\\n\"\n\n" +
                entries);
  const std::string folder = dir.File(lang + "/LC_MESSAGES");
  std::filesystem::create_directories(folder);
  const std::string mo = folder + "/parking.mo";
  // With --check-format, msgfmt compares the placeholders of each c-format entry with those of its
  // translation, so a slip in the test data fails here and not as an odd lookup later.
  const std::string cmd = "msgfmt --check-format -o '" + mo + "' '" + po + "'";
  // An EXPECT, because gtest's ASSERT macros return without a value and this function has to
  // return the path.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return mo;
}

// Each entry serves a row of the lookup test: the sign question moves its numbers to the end by
// position, "%d%% off" gains a space before its percent sign, "untranslated" has an empty msgstr,
// "BACK" exists only under the context "menu", and "car" has two plural forms, of which the first
// is the one shown.
const char* kGerman = R"po(
msgid "PLAY"
msgstr "SPIELEN"

#, c-format
msgid "LEVEL %d"
msgstr "STUFE %d"

#, c-format
msgid "TIME %s"
msgstr "ZEIT %s"

#, c-format
msgid "Question %d of %d: what does this sign mean?"
msgstr "Was bedeutet dieses Schild? (%1$d/%2$d)"

#, c-format
msgid "%d%% off"
msgstr "%d %% Rabatt"

msgid "Gear: drive"
msgstr "Gang: vorwärts"

msgid "OFF"
msgstr "AUS"

msgid "SOUND: OFF"
msgstr "TON: AUS"

msgid "Ad"
msgstr "Ad"

msgid "untranslated"
msgstr ""

msgctxt "menu"
msgid "BACK"
msgstr "ZURÜCK"

msgid "car"
msgid_plural "cars"
msgstr[0] "Auto"
msgstr[1] "Autos"
)po";

// A shape is the text with each number replaced by a placeholder, so one entry serves every level
// or time. Plain digits become %d. Digits joined by a point, colon or comma stay together as one
// %s, so "1:05.3" is a single argument. The full stop after "007" has no digit behind it and stays
// in the shape.
TEST(Catalogue, ShapesAndFillsKeepEachNumberAsWritten) {
  struct Case {
    const char* text;
    const char* shape;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {
      {"LEVEL 5", "LEVEL %d", {"5"}},
      {"TIME 1:05.3", "TIME %s", {"1:05.3"}},
      {"2.5 m", "%s m", {"2.5"}},
      {"BUY FOR $ 12,000", "BUY FOR $ %s", {"12,000"}},
      {"100%", "%d%%", {"100"}},
      {"Question 3 of 10", "Question %d of %d", {"3", "10"}},
      {"LEVEL 007.", "LEVEL %d.", {"007"}},  // the number's own digits come back
      {"50% OFF", "%d%% OFF", {"50"}},
      {"PLAY", "PLAY", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> numbers;
    const std::string shape = eng::TextShape(c.text, &numbers);
    EXPECT_EQ(shape, c.shape) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
    // Filling must also turn the doubled percent sign back into one: "%d%%" with "100" gives
    // "100%" again.
    EXPECT_EQ(eng::FillList(shape, numbers), c.text) << "shape and fill undo each other";
  }
  // Numbered placeholders pick their argument by position, which lets a translation change the
  // order: %2$d takes "10" and %1$d takes "3".
  EXPECT_EQ(eng::Fill("%2$d von %1$d", {"3", "10"}), "10 von 3");
  EXPECT_EQ(eng::Fill("%s m und %s", {"2.5"}), "2.5 m und ") << "a missing argument stays empty";
  EXPECT_EQ(eng::Fill("100% sicher %q", {}), "100% sicher %q") << "a lone % is kept";
}

// The rows follow the order of the lookup. A whole match wins, then the shape with its numbers
// filled back in ("25% off" becomes "%d%% off" and 25, hence "25 % Rabatt"), then the two halves
// around a colon, each translated if it is known. Text that matches none of these comes back
// unchanged.
TEST(Catalogue, FindsTextsWholeByShapeAndByHalvesAndLeavesTheRestEnglish) {
  TempDir dir;
  eng::Catalogue c;
  std::string err;
  ASSERT_TRUE(c.Load(BuildMo(dir, "de", kGerman), err)) << err;
  struct Case {
    const char* english;
    const char* shown;
  };
  const Case cases[] = {
      {"PLAY", "SPIELEN"},
      {"LEVEL 12", "STUFE 12"},
      {"TIME 1:05.3", "ZEIT 1:05.3"},
      {"Question 3 of 10: what does this sign mean?", "Was bedeutet dieses Schild? (3/10)"},
      {"25% off", "25 % Rabatt"},
      {"Gear: drive: E", "Gang: vorwärts: E"},  // the action's name; the key stays
      {"SOUND: OFF", "TON: AUS"},               // whole first
      {"MUSIC: OFF", "MUSIC: AUS"},             // else by halves
      {"Ad", "Ad"},
      {"untranslated", "untranslated"},  // an empty msgstr is no translation
      {"BACK", "BACK"},                  // only with its context, which the game never uses
      {"car", "Auto"},
      {"LEVEL five", "LEVEL five"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(c.Translate(k.english), k.shown) << k.english;
  // Halves are joined the language's way.
  eng::Catalogue fr;
  // The entry "%s: %s" translates the joint itself. "Gear: drive: E" has two colons and is split
  // at the last one, since "Gear: drive" is the known half; the French pattern then puts a space
  // before the colon.
  ASSERT_TRUE(fr.Load(BuildMo(dir, "fr",
                              "msgid \"Gear: drive\"\nmsgstr \"Marche avant\"\n\n"
                              "#, c-format\nmsgid \"%s: %s\"\nmsgstr \"%s : %s\"\n"),
                      err))
      << err;
  EXPECT_EQ(fr.Translate("Gear: drive: E"), "Marche avant : E");
  // Translate gives "Ad" whether or not an entry exists, so only Knows can tell the two cases
  // apart.
  EXPECT_TRUE(c.Knows("Ad")) << "a translation that equals the English is still one";
  EXPECT_FALSE(c.Knows("untranslated"));
}

TEST(Catalogue, ABrokenFileIsRefusedNamingItAndTheOldWordsStay) {
  TempDir dir;
  const std::string good = BuildMo(dir, "de", kGerman);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  eng::Catalogue c;
  std::string err;
  ASSERT_TRUE(c.Load(good, err));
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  std::string outside = bytes;
  outside[12] = '\x7f';  // the table of texts starts far past the end
  // The first two files fail because they do not begin as a .mo does. The cut file keeps its
  // proper start, so it gets past that check and is refused for texts that its offsets place
  // beyond the remaining half.
  const Case cases[] = {
      {"empty.mo", "", "not a gettext catalogue"},
      {"text.mo", "msgid \"PLAY\"\nmsgstr \"SPIELEN\"\n", "not a gettext catalogue"},
      {"cut.mo", bytes.substr(0, bytes.size() / 2), "lies outside the file"},
      {"outside.mo", outside, "lies outside the file"},
  };
  for (const Case& k : cases) {
    dir.Write(k.name, k.bytes);
    // Cleared for each file, so that the path and reason checked below come from this load and not
    // from the one before.
    err.clear();
    EXPECT_FALSE(c.Load(dir.File(k.name), err)) << k.name;
    EXPECT_NE(err.find(dir.File(k.name) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(k.says), std::string::npos) << err;
    // The German catalogue loaded at the start must still answer after every refusal, so a failed
    // Load may not empty or half replace what it holds.
    EXPECT_EQ(c.Translate("PLAY"), "SPIELEN") << k.name;
  }
  err.clear();
  EXPECT_FALSE(c.Load(dir.File("missing.mo"), err));
  EXPECT_EQ(err, dir.File("missing.mo") + ": cannot open");
  TempDir latin;
  latin.Write("l.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"A\"\nmsgstr \"B\"\n");
  // msgfmt is called directly because BuildMo writes a UTF-8 header of its own.
  ASSERT_EQ(std::system(("msgfmt -o '" + latin.File("l.mo") + "' '" + latin.File("l.po") + "'").c_str()), 0);
  err.clear();
  EXPECT_FALSE(c.Load(latin.File("l.mo"), err));
  EXPECT_NE(err.find("not UTF-8"), std::string::npos) << err;
  latin.Write("u.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=utf-8\\n\"\n\nmsgid \"A\"\nmsgstr \"B\"\n");
  ASSERT_EQ(std::system(("msgfmt -o '" + latin.File("u.mo") + "' '" + latin.File("u.po") + "'").c_str()), 0);
  EXPECT_TRUE(c.Load(latin.File("u.mo"), err)) << "utf-8 in small letters is UTF-8: " << err;
}

// The environment as a test sets it, put back afterwards.
class Env {
 public:
  // All four variables are saved and removed before the wanted ones are set, so the locale of the
  // machine running the tests cannot leak into a case. A variable outside this list would be set
  // but not put back.
  explicit Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(n);
      // An unset variable is kept as nullopt, apart from one set to an empty text, so that the
      // destructor can restore either state. The value is copied because a later setenv or
      // unsetenv may invalidate the pointer from getenv.
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
    for (auto [n, v] : vars) setenv(n, v, 1);
  }
  ~Env() {
    for (auto& [n, v] : saved_)
      if (v) setenv(n.c_str(), v->c_str(), 1);
      else unsetenv(n.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Catalogue, TheSystemsLanguageComesFromItsLocaleVariables) {
  using V = std::vector<std::string>;
  // The encoding after the point and the modifier after the @ are dropped, then the full name
  // comes before the bare language, so a regional catalogue wins over the general one. English of
  // any region, C and POSIX all come down to "en".
  EXPECT_EQ(eng::LanguageCandidates("pt_BR.UTF-8"), (V{"pt_BR", "pt"}));
  EXPECT_EQ(eng::LanguageCandidates("tr_TR.UTF-8@euro"), (V{"tr_TR", "tr"}));
  EXPECT_EQ(eng::LanguageCandidates("de"), (V{"de"}));
  EXPECT_EQ(eng::LanguageCandidates("en_GB.UTF-8"), (V{"en"}));
  EXPECT_EQ(eng::LanguageCandidates("C.UTF-8"), (V{"en"}));
  EXPECT_EQ(eng::LanguageCandidates("POSIX"), (V{"en"}));
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> env;
    V want;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is a colon-separated list put before the
  // locale's own languages, each entry expanded in turn: "tr:pt_BR" with de_DE gives tr, pt_BR,
  // pt, de_DE, de. Variables set to an empty text count as unset.
  const Case cases[] = {
      {{}, {"en"}},
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR", "fr"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, {"es_ES", "es"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "tr:pt_BR"}}, {"tr", "pt_BR", "pt", "de_DE", "de"}},
      {{{"LANG", "C"}, {"LANGUAGE", "tr"}}, {"en"}},  // as gettext: LANGUAGE counts only with a locale
      {{{"LANG", ""}, {"LC_ALL", ""}}, {"en"}},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so the destructor restores the environment before the next case
    // sets its own.
    Env env(c.env);
    EXPECT_EQ(eng::SystemLanguages(), c.want);
  }
}

TEST(Catalogue, TheFirstLanguageWithACatalogueIsShownAndEnglishNeedsNone) {
  TempDir dir;
  BuildMo(dir, "de", kGerman);
  BuildMo(dir, "pt", "msgid \"PLAY\"\nmsgstr \"JOGAR\"\n");
  struct Case {
    std::vector<std::string> candidates;
    const char* language;
    const char* play;
  };
  // The chosen language outlives each call, so the order of the rows counts: "en" right after "de"
  // shows that the German words are dropped again. "en" also ends the search although a German
  // catalogue follows it, and a list without any catalogue falls back to English.
  const Case cases[] = {
      {{"pt_BR", "pt"}, "pt", "JOGAR"},
      {{"ja", "de"}, "de", "SPIELEN"},
      {{"en", "de"}, "en", "PLAY"},
      {{"ja"}, "en", "PLAY"},
      {{}, "en", "PLAY"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_TRUE(eng::UseLanguage(dir.path(), c.candidates, err)) << err;
    EXPECT_EQ(eng::ShownLanguage(), c.language);
    EXPECT_EQ(eng::ShownWords().Translate("PLAY"), c.play);
  }
  std::filesystem::create_directories(dir.File("fr/LC_MESSAGES"));
  dir.Write("fr/LC_MESSAGES/parking.mo", "broken");
  std::string err;
  EXPECT_FALSE(eng::UseLanguage(dir.path(), {"fr", "de"}, err)) << "a broken catalogue is told, not skipped";
  EXPECT_NE(err.find("fr/LC_MESSAGES/parking.mo: not a gettext catalogue"), std::string::npos) << err;
  EXPECT_EQ(eng::ShownLanguage(), "en");
  EXPECT_TRUE(eng::ShownWords().empty());
}

}  // namespace
