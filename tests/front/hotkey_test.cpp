// Keys and pad buttons that tap a shown button, fed as SDL events to the
// window's devices over the real level scene.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/key_bindings.h"
#include "platform/front/input/devices.h"
#include "support/fixtures.h"

namespace {

class Hotkeys : public ::testing::Test {
 protected:
  testing_support::WorldHarness h;
  front::Input in;
  front::AdOverlay ads;
  front::MenuFocus focus;
  front::Devices dev{h.world(), in, ads, focus, [this] { return front::CollectWidgets(h.world(), 1280, 720); }};

  void TearDown() override { eng::KeyBindings::Get().ResetToDefaults(); }
  void Key(SDL_Scancode sc) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = sc;
      dev.Event(e, 1280, 720, [](float&, float&) {});
    }
  }
  void Pad(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(b);
    dev.Event(e, 1280, 720, [](float&, float&) {});
  }
  int View() { return std::stoi(h.Run("get CameraViews.view")); }
};

TEST_F(Hotkeys, CAndThePadsYTapTheShownViewButtonOnly) {
  h.Run("set MainMenu.LevelNo 1\npref mode 1\nscene 2\nwait 6");
  const int start = View();
  Key(SDL_SCANCODE_C);
  EXPECT_EQ(View(), (start + 1) % 3) << "C did not tap VIEW";
  Pad(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(View(), (start + 2) % 3) << "the pad's Y did not tap VIEW";
  Key(SDL_SCANCODE_X);
  Pad(SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(View(), (start + 2) % 3) << "a key no button names changed the view";

  // Under the pause panel the button cannot be seen, so its key does nothing.
  h.Run("press EasyParking.Pause");
  Key(SDL_SCANCODE_C);
  Pad(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(View(), (start + 2) % 3) << "a covered button took its key";
  h.Run("press EasyParking.Resume\nstep 2");

  // The player's own driving binding takes the key from the view.
  ASSERT_TRUE(eng::KeyBindings::Get().Bind(eng::DriveAction::Handbrake, 1, "C"));
  Key(SDL_SCANCODE_C);
  EXPECT_EQ(View(), (start + 2) % 3) << "C rebound to the handbrake still changed the view";
}

// A button naming an action the table does not have would take no key.
TEST(HotkeyData, EveryButtonActionInTheDataIsInTheActionTable) {
  int seen = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(app::DataDir())) {
    if (e.path().extension() != ".json") continue;
    std::ifstream f(e.path());
    std::string text((std::istreambuf_iterator<char>(f)), {});
    const std::string key = "\"action\": \"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      size_t from = at + key.size(), to = text.find('"', from);
      std::string id = text.substr(from, to - from);
      EXPECT_NE(eng::ActionNamed(id), eng::Action::kCount) << e.path() << ": " << id;
      ++seen;
    }
  }
  EXPECT_GE(seen, 6) << "each mode's VIEW button names its action";
}

}  // namespace
#endif
