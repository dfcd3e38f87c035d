#pragma once
// Loading screens: a bar that fills at a set speed, then loads the scene its
// loader picks; and the rival presentation before a multiplayer or drift level.
#include <cstdint>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

// Which scene each bar loader loads once full: a build index, or -1 for none.
enum class LoaderKind { kSplash, kLoadingSplash, kDriving, kFun, kHard, kMultiParking };
int LoaderTarget(LoaderKind k, int activeIndex, eng::PrefStore& prefs);

class ProgressLoader : public eng::Behaviour {
 public:
  eng::ObjRef loadingbar;   // its Image's fill shows the progress
  float currentamount = 0;  // percent
  float speed = 10;         // percent per second of game time
  void Update() override;

 protected:
  explicit ProgressLoader(LoaderKind k) : kind_(k) {}
  template <class T>
  static void DescribeBar(eng::TypeBuilder<T>& t) {
    t.template Field<eng::ObjRef>("loadingbar", &T::loadingbar)
        .template Field<float>("currentamount", &T::currentamount)
        .template Field<float>("speed", &T::speed);
  }

 private:
  LoaderKind kind_;
  bool readAhead_ = false;
};

template <LoaderKind K>
class BarLoader : public ProgressLoader {
 public:
  BarLoader() : ProgressLoader(K) {}
  static void Describe(eng::TypeBuilder<BarLoader>& t) { DescribeBar(t); }
};

using splash = BarLoader<LoaderKind::kSplash>;
using Driving_Loading = BarLoader<LoaderKind::kDriving>;
using Fun_Loading = BarLoader<LoaderKind::kFun>;
using Hard_Loading = BarLoader<LoaderKind::kHard>;
using multiparkingloading = BarLoader<LoaderKind::kMultiParking>;

// The parking modes' and the quiz's loader: asks for an interstitial first.
class LoadingSplash final : public BarLoader<LoaderKind::kLoadingSplash> {
 public:
  void Start() override;
  static void Describe(eng::TypeBuilder<LoadingSplash>& t) { DescribeBar(t); }
};

class multi_loading final : public eng::Behaviour {
 public:
  eng::ObjRef Car1, Car2, Car3, Car4, Car5, Car6, Car7;
  eng::ObjRef vehicles, Rival_map;  // optional
  std::vector<eng::ObjRef> rivalcars, rivalcars_specs;
  eng::Ref<eng::Text> MoneyText;  // optional
  int32_t temp = 0;               // the drawn rival

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void Rivalmap();
  void movenext();
  static void Describe(eng::TypeBuilder<multi_loading>& t);

 private:
  void ShowSearching(float seconds);
  void EndSearch();
  bool searching_ = true;
  float searched_ = 0;
};

void RegisterLoaders(eng::Registry& r);
