// The game in each shipped language: every text a player reads on the main
// screens has a translation and fits its box at 4:3 (the squarest screen, where
// texts meet the smallest legible size first), and a translated menu is drawn.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>

#include "car/camera_views.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "level/level_clock.h"
#include "level/park_moment.h"
#include "level/parking_score.h"
#include "platform/engine/catalogue.h"
#include "platform/engine/components.h"
#include "platform/engine/tuning.h"
#include "platform/front/ui/layout.h"
#include "platform/front/ui/widgets.h"
#include "progress/settings.h"
#include "race/race_result.h"

namespace {

// The environment as a test sets it, put back afterwards.
class Locale {
 public:
  explicit Locale(const char* lang) {
    for (const char* n : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(n);
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
    if (lang) {
      setenv("LANG", lang, 1);
      setenv("LANGUAGE", lang, 1);
    }
  }
  ~Locale() {
    for (auto& [n, v] : saved_)
      if (v) setenv(n.c_str(), v->c_str(), 1);
      else unsetenv(n.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class WindowLanguages : public testing_support::GameWindowTest {
 protected:
  void TearDown() override {
    GameWindowTest::TearDown();
    eng::Tuning().language = "system";
  }
  void Open(bool systemLanguage = false) {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    std::string e;
    testing_support::WindowSetup s;
    s.width = 800;
    s.height = 600;
    s.systemLanguage = systemLanguage;
    ASSERT_TRUE(OpenGame(s, e)) << e;
    Frames(10);
  }
  // Shows `language` (an index of kLanguages) from now on, in every scene.
  void Use(int index) {
    Console("pref LanguageChoice " + std::to_string(index + 1));
    eng::Tuning().language = progress::kLanguages[index];
    Frames(2);
  }
  // Runs console lines without drawing their frames (a level's wait), then draws two.
  void Go(const std::vector<std::string>& lines) {
    win_->SetDrawing(false);
    for (const std::string& l : lines) Console(l);
    win_->SetDrawing(true);
    Frames(2);
  }
  void Show(const char* name) {
    eng::Object* o = game_->world().FindAny(name);
    ASSERT_NE(o, nullptr) << name;
    o->SetActive(true);
    Frames(2);
  }
  // Each text on screen now that has no translation or leaves its box, one line each.
  std::vector<std::string> Faults(const std::string& screen) {
    std::vector<std::string> out;
    const float scale = front::CanvasScale(win_->width(), win_->height());
    const bool english = eng::ShownLanguage() == "en";
    static const std::regex letter("[A-Za-z]");
    for (const front::Widget& w : front::CollectWidgets(game_->world(), win_->width(), win_->height())) {
      const auto* t = w.object->Get<eng::Text>();
      if (!t || !t->enabled() || t->text.empty() || w.rect.w <= 0) continue;
      const std::string where = screen + ": " + w.object->name() + " '" + t->text + "'";
      const bool ownName = std::find(std::begin(progress::kLanguageNames) + 1, std::end(progress::kLanguageNames),
                                     t->text) != std::end(progress::kLanguageNames);
      if (!english && !ownName && std::regex_search(t->text, letter) && !eng::ShownWords().Knows(t->text))
        out.push_back(where + " has no translation");
      const front::TextFit f = front::FitText(*t, w.rect, scale);
      // A button's label is one line: two lines of smaller words fit its box but read as a fault.
      const eng::Object* up = w.object->parent();
      const bool label = w.object->Get<eng::Button>() || (up && up->Get<eng::Button>());
      if (f.fits && label && f.h > f.px * 1.5f)
        out.push_back(where + " as '" + f.shown + "' wraps onto " + std::to_string(int(std::lround(f.h / f.px))) +
                      " lines in a box of " + std::to_string(int(w.rect.w)) + "x" + std::to_string(int(w.rect.h)));
      if (!f.fits)
        out.push_back(where + " as '" + f.shown + "' is " + std::to_string(int(f.w)) + "x" + std::to_string(int(f.h)) +
                      " px at " + std::to_string(int(f.px)) + " px in a box of " + std::to_string(int(w.rect.w)) + "x" +
                      std::to_string(int(w.rect.h)));
    }
    return out;
  }

  testing_support::Xvfb x_{800, 600};
};

// Texts the game writes on a screen: each in turn in its box.
using Writes = std::function<void(eng::Text*, const std::vector<std::string>&)>;

template <class T>
T* Live(eng::World& w) {
  return static_cast<T*>(w.LiveInstance(*w.registry().Find<T>()));
}

struct Screen {
  const char* name;
  std::vector<std::string> lines;  // console lines that bring it up
  const char* show = nullptr;      // then an object made active
  std::function<void(eng::World&, const Writes&)> written;
};

// The longest clock a level shows.
std::string Time(const char* format) { return eng::Fill(format, {level::FormatTime(599.9)}); }

// The main screens, each from the one before (a fresh scene where it needs one).
const std::vector<Screen>& Screens() {
  static const std::vector<Screen> s = {
      {"menu", {}},
      {"settings", {"call MainMenu.Setting_btn"}},
      {"keys", {"call PlayerSettings.OpenKeys"}},
      {"languages", {"call PlayerSettings.CloseKeys", "call PlayerSettings.OpenLanguages"}},
      {"quit", {"scene 1", "step 3", "call MainMenu.Quit_btn"}},
      {"rate card", {"scene 1", "step 3"}, "Popup Panel"},
      {"series", {"scene 1", "step 3", "call MainMenu.Drive_btn"}},
      {"modes", {"call MainMenu.parkingModebtn"}},
      {"level grid", {"call MainMenu.SelectMode 3"}},
      {"store", {"scene 1", "step 3", "call MainMenu.Shop_btn"}},
      {"garage", {"scene 1", "step 3", "call MainMenu.OpenGarage"}},
      {"car to buy", {"call MainMenu.MoveRight", "step 2"}},
      {"paint", {"call MainMenu.MoveLeft", "call MainMenu.OpenCustomization"}},
      {"paint to buy", {"call MainMenu.NewSetColor 3", "call MainMenu.NewSetRim 3"}},
      {"level",
       {"set MainMenu.LevelNo 3", "scene 2", "wait 3"},
       nullptr,
       [](eng::World& w, const Writes& write) {
         write(Live<car::CameraViews>(w)->label.get(), {N_("CHASE"), N_("TOP"), N_("BUMPER")});
         write(Live<level::LevelClock>(w)->parText.get(), {Time(N_("PAR %s"))});
       }},
      {"pause", {"call EasyParking.Pause"}},
      {"fail",
       {"call EasyParking.Resume"},
       "FailPanel",
       [](eng::World& w, const Writes& write) {
         std::vector<std::string> reasons;
         for (const char* hazard : {"water", "hole", "works", ""}) reasons.emplace_back(level::FailReason(hazard));
         write(Live<level::ParkMoment>(w)->reason.get(), reasons);
       }},
      {"complete",
       {"scene 2", "wait 2"},
       "CompletePanel",
       [](eng::World& w, const Writes& write) {
         write(Live<level::ParkingScore>(w)->Word.get(), {level::StarWord(1), level::StarWord(2), level::StarWord(3)});
         write(Live<level::LevelClock>(w)->timeText.get(), {Time(N_("TIME %s"))});
         write(Live<level::LevelClock>(w)->bestText.get(), {Time(N_("BEST %s")), N_("NEW BEST!")});
         write(Live<level::ParkMoment>(w)->parResult.get(), {Time(N_("PAR %s"))});
       }},
      {"rival",
       {"scene 1", "pref multimodelock 1", "call MainMenu.Multiplayer_Levels 2", "wait 9"},
       nullptr,
       [](eng::World& w, const Writes& write) {
         write(Live<RaceResult>(w)->lead.get(), {Time(N_("RIVAL PARKED %s")), N_("YOU LEAD"), N_("RIVAL AHEAD")});
       }},
      {"quiz", {"scene 7", "step 3"}},
      {"quiz question", {"call drivingscript.Playbtns"}},
  };
  return s;
}

TEST_F(WindowLanguages, EveryScreensTextsAreTranslatedAndFitTheirBoxesInEachLanguage) {
  Open();
  std::vector<std::string> faults;
  for (int i = 1; i < progress::kLanguageCount; ++i) {
    Use(i);
    ASSERT_EQ(eng::ShownLanguage(), progress::kLanguages[i]) << "no catalogue built for it";
    Go({"scene 1", "step 3"});
    for (const Screen& s : Screens()) {
      Go(s.lines);
      if (s.show) Show(s.show);
      const std::string where = std::string(progress::kLanguages[i]) + " " + s.name;
      for (std::string& f : Faults(where)) faults.push_back(f);
      if (s.written)
        s.written(game_->world(), [&](eng::Text* t, const std::vector<std::string>& values) {
          if (!t) return faults.push_back(where + ": a text the game writes is not there");
          const std::string keep = t->text;
          for (const std::string& v : values) {
            t->text = v;
            for (std::string& f : Faults(where)) faults.push_back(f);
          }
          t->text = keep;
        });
    }
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts:\n" << all;
}

// A translated menu at 4:3: the play button shows other words, inside its box,
// while what the console reads of the scene stays English.
TEST_F(WindowLanguages, AGermanMenuShowsItsOwnWordsAndTheConsoleReadsEnglish) {
  Open();
  Go({"call MainMenu.Setting_btn"});
  const std::string scheme = Console("get PlayerSettings.schemeText.text");
  const testing_support::Shot english = Screenshot("settings_en.png");
  Use(2);
  ASSERT_EQ(eng::ShownLanguage(), "de");
  const testing_support::Shot german = Screenshot("settings_de.png");
  EXPECT_EQ(Console("get PlayerSettings.schemeText.text"), scheme);
  EXPECT_EQ(scheme, "STEERING WHEEL");
  EXPECT_TRUE(Faults("de settings").empty());
  // The close button's words changed (CLOSE, SCHLIESSEN), inside its box (Faults).
  const eng::Object* close = game_->world().FindAny("Close Settings");
  ASSERT_NE(close, nullptr);
  const front::PixelRect r = front::WidgetRect(*close, win_->width(), win_->height());
  ASSERT_EQ(english.w, german.w);
  size_t inside = 0, n = 0;
  for (int y = int(r.y); y < int(r.y + r.h); ++y)
    for (int x = int(r.x); x < int(r.x + r.w); ++x, ++n)
      inside += std::memcmp(english.at(x, y), german.at(x, y), 3) != 0;
  EXPECT_GT(inside, n / 20) << "the close button looks the same in German";
}

// The game's own window follows the system's locale until the player chooses;
// a locale with no catalogue of ours shows English.
TEST_F(WindowLanguages, ThePlayersWindowFollowsTheLocaleUntilALanguageIsChosen) {
  {
    Locale l("tr_TR.UTF-8");
    Open(true);
    EXPECT_EQ(eng::ShownLanguage(), "tr");
    Use(2);
    EXPECT_EQ(eng::ShownLanguage(), "de") << "the player's choice comes before the locale";
    Use(0);
    EXPECT_EQ(eng::ShownLanguage(), "tr") << "back to the system's";
  }
  // The locale is read again whenever the choice comes back to the system's.
  for (auto [locale, shown] : {std::pair{"pt_BR.UTF-8", "pt_BR"}, {"pt_PT.UTF-8", "en"}, {"ja_JP.UTF-8", "en"}}) {
    Locale l(locale);
    Use(2);
    Use(0);
    EXPECT_EQ(eng::ShownLanguage(), shown) << locale;
  }
}

// A script prints the same English words and draws the same English screen
// whatever the system's locale, until it chooses a language itself.
TEST(WindowLanguageScripts, AScriptIsEnglishInAnyLocaleUntilItChoosesALanguage) {
  testing_support::Xvfb x(800, 600);
  if (!x.ok()) GTEST_SKIP() << x.error();
  testing_support::TempDir tmp;
  const std::string lines =
      "wait 4\ncall MainMenu.Setting_btn\nstep 2\nscreenshot %D/english.png\nget PlayerSettings.schemeText.text\n"
      "get PlayerSettings.vsyncText.text\nhelp\ncall PlayerSettings.Language 2\nstep 2\nscreenshot %D/chosen.png\n"
      "get PlayerSettings.schemeText.text\nget Nothing.here\n";
  struct Run {
    testing_support::ProcessResult window, headless;
  };
  auto run = [&](const std::string& tag, const char* lang) {
    Locale l(lang);
    const std::string dir = tmp.File(tag);
    std::filesystem::create_directories(dir);
    // One script file for every run, so its error lines name the same file.
    tmp.Write("s.cfg", std::regex_replace(lines, std::regex("%D"), dir));
    Run r;
    r.window = testing_support::RunParking(
        {"--size", "800x600", "--mute", "--seed", "5", "--data-dir", dir + "/save", "--exec", tmp.File("s.cfg")});
    // Headless has no screenshots: the same lines without them.
    tmp.Write("h.cfg", std::regex_replace(lines, std::regex("screenshot [^\n]*\n"), ""));
    r.headless = testing_support::RunParking(
        {"--headless", "--seed", "5", "--data-dir", dir + "/hsave", "--exec", tmp.File("h.cfg")});
    return r;
  };
  const Run plain = run("c", nullptr), german = run("de", "de_DE.UTF-8"), turkish = run("tr", "tr_TR.UTF-8");
  ASSERT_NE(plain.window.out.find("STEERING WHEEL\nON\n"), std::string::npos) << plain.window.out << plain.window.err;
  for (const Run* r : {&german, &turkish}) {
    EXPECT_EQ(r->window.status, plain.window.status);
    EXPECT_EQ(r->window.out, plain.window.out) << "the console's words changed with the locale";
    EXPECT_EQ(r->window.err, plain.window.err);
    EXPECT_EQ(r->headless.out, plain.headless.out);
    EXPECT_EQ(r->headless.err, plain.headless.err);
  }
  EXPECT_EQ(plain.headless.out, plain.window.out);
  using testing_support::LoadShot;
  const auto same = [](const testing_support::Shot& a, const testing_support::Shot& b) {
    return a.w > 0 && a.w == b.w && a.rgb == b.rgb;
  };
  EXPECT_TRUE(same(LoadShot(tmp.File("c/english.png")), LoadShot(tmp.File("de/english.png"))))
      << "a script under a German locale drew other words";
  EXPECT_TRUE(same(LoadShot(tmp.File("c/chosen.png")), LoadShot(tmp.File("tr/chosen.png"))))
      << "the language the script chose depends on the locale";
  EXPECT_FALSE(same(LoadShot(tmp.File("c/english.png")), LoadShot(tmp.File("c/chosen.png"))))
      << "choosing German changed nothing on screen";
}

}  // namespace
#endif
