#pragma once
// The player's car: which of the seven garage cars it is, its paint and rims,
// and what each car is (its size and handling, from data/prefabs/cars/range.json).
// Every level's player car wears the garage's choice, whatever slot drives it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"

namespace car {

inline constexpr int kCars = 7;

// One garage car: its size (metres, as its model) and its handling.
class CarRecord final : public eng::Component {
 public:
  std::string name;   // shown in the garage
  std::string model;  // under data/models: "cars/hatchback.glb"
  float length = 4.3f, width = 1.8f, height = 1.4f;
  float wheelbase = 2.6f, track = 1.55f, wheelRadius = 0.34f, wheelWidth = 0.22f;
  float mass = 1200;
  float topSpeedKmh = 180;   // where the top gear meets the rev limit
  float engineTorque = 260;  // newton metres at the peak
  float brakeTorque = 1500;  // per wheel
  float steerAngle = 38;     // degrees at parking speed
  static void Describe(eng::TypeBuilder<CarRecord>& t);
};

// The seven records (children of the object holding it) and the paint palette.
class CarRange final : public eng::Component {
 public:
  std::vector<eng::Color> paints;  // the garage's paint, by colour index
  // The record of car number n (1..7), or null.
  const CarRecord* Record(int n) const;
  static void Describe(eng::TypeBuilder<CarRange>& t);
};

// The range in a scene: the first one found (gameplay cars carry one each).
const CarRange* FindRange(const eng::World& w);

// What the stat bars show, each as a figure where more is better.
struct CarStats {
  float topSpeed;      // km/h
  float acceleration;  // m/s² at the wheels in first gear, at the torque peak
  float steering;      // 1 / turning circle radius (1/m)
  float braking;       // m/s² of brake force alone
};
CarStats StatsOf(const CarRecord& r);
// 1..5 bars for `v` among `all` (the seven cars' figures).
int Bars(float v, const std::vector<float>& all);

// The chosen car, paint and rim: stored by the garage, checked on reading
// (a car not owned or a locked finish falls back to what every player has).
struct Choice {
  int car = 1;    // car number 1..7
  int paint = 0;  // colour index 0..6
  int rim = 0;    // rim index 0..6
};
Choice ChosenCar(eng::PrefStore& prefs);
// The model and rim files by the data/models conventions.
std::string ModelFile(const CarRecord& r);
std::string RimFile(int rimIndex);

// Sets a MeshRenderer's model fields by name: false when this renderer draws
// no models (then the shape stays).
bool SetModel(eng::MeshRenderer& mr, const std::string& model, const std::string& rim);
bool SetRim(eng::MeshRenderer& mr, const std::string& rim);

// Makes `carObj` (built from the car prefab) the car of `r`: collider, mass,
// wheels, handling, body model, paint and rim. Before its physics starts.
void Dress(eng::Object& carObj, const CarRecord& r, const eng::Color* paint, int rimIndex);

// On the player's car prefab: wears the garage's choice when the car first
// comes into play (listed first, so it runs before the body and the wheels).
class PlayerCar final : public eng::Behaviour {
 public:
  int32_t car = 0;   // the car number worn, once dressed
  eng::ObjRef body;  // the body it painted
  void Awake() override;
  static void Describe(eng::TypeBuilder<PlayerCar>& t);
};

}  // namespace car
