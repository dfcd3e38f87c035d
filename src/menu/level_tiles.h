#pragma once
// The level tiles of a grid or list say where the player stands: a lock on a
// level not yet open, nothing on the one to play next, and the best parking
// rating as stars on each level done.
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
  std::vector<eng::ObjRef> locks;                // lock of level n at n - 1
  std::vector<eng::ObjRef> stars;                // star row of level n at n - 1
  std::vector<eng::Ref<eng::Image>> starImages;  // three per level, in order
  std::vector<eng::Ref<eng::Text>> bestTimes;    // best time of level n at n - 1
  std::vector<eng::Ref<eng::Image>> pictures;    // the level seen from above, level n at n - 1
  std::vector<eng::ObjRef> fresh;                // holder of level n's "new" mark: open and not done only

  // The grid is shown before its mode is written: it looks again next frame.
  void OnEnable() override { sinceRefresh_ = kRefreshSeconds; }
  void Update() override;
  void Refresh();
  static void Describe(eng::TypeBuilder<LevelTiles>& t);

 private:
  static constexpr float kRefreshSeconds = 0.5f;
  float sinceRefresh_ = 0;
};
