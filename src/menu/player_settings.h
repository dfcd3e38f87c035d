#pragma once
// The player's own settings beside the sound switch: the driving controls,
// how quickly the wheels follow the steering, the music and effects volumes,
// the graphics quality, the ghost of the best park and the driving keys. Each is kept in the preference
// store (the table in src/progress/settings.h) and applied to the engine wherever a scene
// carries this behaviour (the splash, the menu and every level's controls), so
// a game started on any scene drives as the player chose.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "progress/settings.h"

namespace menu {

// Sets the engine from the stored choices: graphics tier, steering response,
// sound levels (progress/settings.h) and the driving keys.
void ApplyPlayerSettings(eng::PrefStore& prefs, const eng::Settings* shipped);

class PlayerSettings : public eng::Behaviour {
 public:
  // What the panel shows; any may be left unset (the levels carry none).
  eng::Ref<eng::Text> schemeText, steeringText, musicText, effectsText, qualityText, vsyncText, textSizeText, ghostText;
  std::vector<eng::Ref<eng::Text>> keyTexts;  // one per driving action, in the engine's order
  eng::ObjRef keysPanel;                      // the driving-keys page, over the settings
  // The language page, over the settings: one button label per kLanguages entry.
  std::vector<eng::Ref<eng::Text>> languageTexts;
  eng::ObjRef languagePanel;

  void Start() override;
  void Update() override;

  // The panel's arrows: one step of each choice, by +1 or -1.
  void Scheme(int32_t step);
  void Steering(int32_t step);
  void Music(int32_t step);
  void Effects(int32_t step);
  void Quality(int32_t step);
  void VSync(int32_t step);
  void TextSize(int32_t step);
  void Ghost(int32_t step);
  // The next key pressed drives that action (its first key); Escape leaves it.
  void RebindKey(int32_t action);
  void ResetKeys();
  void OpenKeys();
  void CloseKeys();
  // Shows the texts in kLanguages[index] (0: the system's) from now on.
  void Language(int32_t index);
  void OpenLanguages();
  void CloseLanguages();

  static void Describe(eng::TypeBuilder<PlayerSettings>& t);

 private:
  void StepSetting(progress::Setting s, int32_t step);
  void SaveKeys();
  void Refresh();
  bool capturing_ = false;
};

}  // namespace menu
