#pragma once
// Progress markers. The grid markers hide the mark of every level whose key
// reads exactly 1; the level-indexed ones show the object of the level being
// played.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/world.h"
#include "progress/modes.h"

// Hides the marker of every level n in 1..count whose key prefix + n reads exactly 1.
void HideDoneMarkers(eng::PrefStore& prefs, const char* prefix, int count, eng::ObjRef* markers, size_t size);

// The grids whose markers are separate fields Green1..GreenN.
class GreenFields : public eng::Behaviour {
 public:
  eng::ObjRef Green1, Green2, Green3, Green4, Green5, Green6, Green7, Green8, Green9, Green10, Green11, Green12,
      Green13, Green14, Green15, Green16, Green17, Green18, Green19, Green20, Green21, Green22, Green23, Green24,
      Green25, Green26, Green27, Green28, Green29, Green30;
  // Marker n's field, n = 1..30.
  static const std::array<eng::ObjRef GreenFields::*, 30> kGreens;

 protected:
  void HideDone(const char* prefix, int count);
  template <class T>
  static void DescribeGreens(eng::TypeBuilder<T>& t, int count);
};

class LevelColors final : public GreenFields {
 public:
  void OnEnable() override;
  static void Describe(eng::TypeBuilder<LevelColors>& t);
};

class LevelColors_F final : public GreenFields {
 public:
  void Update() override;
  static void Describe(eng::TypeBuilder<LevelColors_F>& t);
};

// The grids whose markers are one array, marker of level n at position n - 1;
// they act once, when they first start.
struct ArrayMarkerRule {
  const char* field;
  const char* prefix;
  int count;
};

template <const ArrayMarkerRule& R>
class ArrayMarkers final : public eng::Behaviour {
 public:
  std::vector<eng::ObjRef> markers;
  void Start() override;
  static void Describe(eng::TypeBuilder<ArrayMarkers>& t) { t.Field(R.field, &ArrayMarkers::markers); }
};

inline constexpr ArrayMarkerRule kArcadeMarkers{"GreencolorArcadeMode", "Arcade_lvl", 29};
inline constexpr ArrayMarkerRule kCrisMarkers{"GreencolorCrisMode", "Cris_lvl", 29};
inline constexpr ArrayMarkerRule kDriftMarkers{"GreenMultiPlayerMode", "Multiplayer_lvl", 19};
inline constexpr ArrayMarkerRule kMultiMarkers{"GreenMultiPlayerMode", "Multiplayer_lvl", 19};
using Arcadelevelcolor = ArrayMarkers<kArcadeMarkers>;
using Crislevelcolor = ArrayMarkers<kCrisMarkers>;
using Drift_Levels = ArrayMarkers<kDriftMarkers>;
using MultiPlayer_Levels = ArrayMarkers<kMultiMarkers>;

// Level-indexed markers: `levels[n - 1]` is the object of level n.
struct IndexedMarkerRule {
  int32_t* level;  // which of the menu's level numbers
  bool exclusive;  // also hide every other object of the list
};

template <const IndexedMarkerRule& R>
class IndexedMarker final : public eng::Behaviour {
 public:
  std::vector<eng::ObjRef> levels;
  void Start() override;
  static void Describe(eng::TypeBuilder<IndexedMarker>& t) { t.Field("levels", &IndexedMarker::levels); }
};

// One rule object per class, so that each is its own type.
inline constexpr IndexedMarkerRule kLevelCompleteRule{&progress::LevelNo, false};
inline constexpr IndexedMarkerRule kEasyRule{&progress::LevelNo, true};
inline constexpr IndexedMarkerRule kArcadeCompRule{&progress::LevelNo, false};
inline constexpr IndexedMarkerRule kCrisCompRule{&progress::LevelNo, false};
inline constexpr IndexedMarkerRule kFunCompRule{&progress::LevelNo, false};
inline constexpr IndexedMarkerRule kMultiCompRule{&progress::Multi_levelno, false};
using Levelcompleteanalytics = IndexedMarker<kLevelCompleteRule>;
using EasyPArkingAnalytics = IndexedMarker<kEasyRule>;
using ArcadeCompAnalytics = IndexedMarker<kArcadeCompRule>;
using Crimismodelevelcomp = IndexedMarker<kCrisCompRule>;
using completeanalyticsfun = IndexedMarker<kFunCompRule>;
using completeanalyticsmulti = IndexedMarker<kMultiCompRule>;

void RegisterMarkers(eng::Registry& r);
