// The window on a desktop: its font found through fontconfig, and a player's
// own gamecontrollerdb.txt in the config folder handed to SDL.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/engine/components.h"
#include "platform/engine/platform.h"
#include "support/fixtures.h"

namespace {

TEST(Desktop, FontconfigFindsASansSerifTrueTypeFont) {
  auto fonts = eng::SystemFontFiles();
  ASSERT_FALSE(fonts.empty()) << "fontconfig found no font (fonts-dejavu-core is in scripts/deps)";
  for (const std::string& f : fonts) {
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(f.ends_with(".ttf") || f.ends_with(".TTF")) << f;
  }
}

class DesktopWindow : public testing_support::GameWindowTest {
 protected:
  testing_support::Xvfb x_;
};

TEST_F(DesktopWindow, APlayersPadMappingsLoadFromTheConfigFolder) {
  if (!x_.ok()) GTEST_SKIP() << x_.error();
  testing_support::TempDir config;
  std::filesystem::create_directories(config.File("parking"));
  const char* guid = "03000000fe1a00000000000000000000";
  std::ofstream(config.File("parking/gamecontrollerdb.txt"))
      << "# a pad SDL does not know\n"
      << guid << ",Homemade Pad,a:b0,b:b1,start:b7,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,platform:Linux,\n";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  std::string e;
  bool opened = OpenGame({}, e);
  if (old) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(opened) << e;
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
  ASSERT_NE(mapping, nullptr) << "the file's mapping did not reach SDL";
  EXPECT_NE(std::string(mapping).find("Homemade Pad"), std::string::npos) << mapping;
  SDL_free(mapping);
}

// The font atlas holds every letter of the shipped languages, Latin-1's and
// Turkish's beyond it: each draws as itself, not as the font's fallback '?'.
TEST_F(DesktopWindow, TheFontDrawsTheShippedLanguagesLetters) {
  if (!x_.ok()) GTEST_SKIP() << x_.error();
  std::string e;
  ASSERT_TRUE(OpenGame({}, e)) << e;
  Frames(5);
  eng::Object* title = game_->world().FindAny("Game Title");
  ASSERT_NE(title, nullptr);
  auto shot = [&](const char* text, const std::string& name) {
    title->Get<eng::Text>()->text = text;
    return Screenshot(name);
  };
  // Each letter the translations use beyond ASCII, one at a time against the fallback.
  testing_support::Shot fallback = shot("?", "fallback.png");
  auto differs = [&](const testing_support::Shot& drawn) {
    size_t n = 0;
    for (size_t k = 0; k < drawn.rgb.size() && k < fallback.rgb.size(); ++k) n += drawn.rgb[k] != fallback.rgb[k];
    return n;
  };
  // A letter outside the atlas (Greek) draws as the fallback: what the check tells apart.
  EXPECT_LT(differs(shot("Ω", "omega.png")), 60u);
  const std::string letters = "ğĞşŞıİçÇöÖüÜßäÄéèêëàâîïôûùœÉÈÊÀñÑ¿¡áíóúãõÃÕ";
  for (size_t i = 0; i < letters.size();) {
    const size_t n = (static_cast<unsigned char>(letters[i]) & 0xE0) == 0xC0 ? 2 : 1;  // all two-byte UTF-8 here
    const std::string letter = letters.substr(i, n);
    i += n;
    testing_support::Shot drawn = shot(letter.c_str(), "letter.png");
    ASSERT_EQ(drawn.rgb.size(), fallback.rgb.size());
    EXPECT_GT(differs(drawn), 60u) << letter << " drew as the fallback glyph";
  }
}

}  // namespace
#endif
