#pragma once
// The level tiles of a grid or list say where the player stands: a lock on a
// level not yet open, a NEW tag on the one to play next, and the best parking
// rating as stars and the best time on each level done.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

class LevelTiles final : public eng::Behaviour {
 public:
  // Whose levels: a rating mode name (Easy, Fun, Crismis, Arcade, Multi,
  // Drift), or empty for the shared grid, which follows "mode".
  std::string mode;
  bool gated = true;                             // level k + 1 opens once k are done
  int32_t firstLevel = 1;                        // the level of the first tile (a later page's)
  std::vector<eng::ObjRef> locks;                // lock of the tile's level, tile by tile
  std::vector<eng::ObjRef> stars;                // star row
  std::vector<eng::Ref<eng::Image>> starImages;  // three per tile, in order
  std::vector<eng::Ref<eng::Text>> bestTimes;    // best time
  std::vector<eng::Ref<eng::Image>> pictures;    // the level seen from above
  std::vector<eng::ObjRef> fresh;                // holder of the "new" mark: open and not done only
  // The tiles' buttons, pressable only while their level is open; empty where
  // the menu's own level status gates them (the first page).
  std::vector<eng::Ref<eng::Button>> buttons;

  // The grid is shown before its mode is written: it looks again next frame.
  void OnEnable() override { sinceRefresh_ = kRefreshSeconds; }
  void Update() override;
  void Refresh();
  static void Describe(eng::TypeBuilder<LevelTiles>& t);

 private:
  static constexpr float kRefreshSeconds = 0.5f;
  float sinceRefresh_ = 0;
};

// The shared grid's second page, for a mode whose levels run past the first
// page's twenty (Crismis has 30): the first page shows a control to it only
// then, and the grid always opens on its first page.
class LevelPages final : public eng::Behaviour {
 public:
  eng::ObjRef next;                  // the first page's control to the second
  eng::ObjRef page;                  // the second page, over the first
  eng::Ref<eng::Text> title;         // the second page's heading: the mode's
  eng::Ref<eng::AudioSource> click;  // the menu's click, while the sound is on
  int32_t firstLevel = 21;           // the second page's first level

  void OnEnable() override;
  void Update() override;
  void Open();
  void Close();
  static void Describe(eng::TypeBuilder<LevelPages>& t);

 private:
  bool HasSecondPage();
  void Click();
};
