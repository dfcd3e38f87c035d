#pragma once
// Parking points that hold the car: the intermediate point of a two-point park
// (in two versions), the lift points that pin the car along X and free it, and
// the bay a spot is rated against.
#include "car/mechanics_platforms.h"
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace car {

// The intermediate point: the car is held still for 2 s, then the first point
// goes and the final spot shows. The two versions differ only in where the
// released car comes from and in the marker and arrow of the second.
class IntermediatePoint : public eng::Behaviour {
 public:
  eng::ObjRef parking1;
  eng::ObjRef parking2;
  eng::ObjRef car;
  eng::ObjRef FindPoint;       // marker shown while the car is held (second version)
  eng::ObjRef Finish1stArrow;  // guide arrow to this point (second version)
  void OnTriggerEnter(eng::Object& other) override;
  eng::Task parkingpoint();

 protected:
  struct Version {
    bool carFromTag;   // `car` is the object tagged "PParking" at start, else the car that entered
    bool showsMarker;  // FindPoint while held, Finish1stArrow hidden after
  };
  explicit IntermediatePoint(Version v) : v_(v) {}

 private:
  Version v_;
  eng::ObjRef entered_;  // who is held, released when no "PParking" object was found
};

class Parking2Points final : public IntermediatePoint {
 public:
  Parking2Points() : IntermediatePoint({.carFromTag = true, .showsMarker = false}) {}
  void Start() override;
  static void Describe(eng::TypeBuilder<Parking2Points>& t);
};

class Parking2Points_Mode final : public IntermediatePoint {
 public:
  Parking2Points_Mode() : IntermediatePoint({.carFromTag = false, .showsMarker = true}) {}
  static void Describe(eng::TypeBuilder<Parking2Points_Mode>& t);
};

// The painted bay a spot is rated against: its own marking or its parent's.
// A spot that a lift or a ramp carries the car into has none of its own: its
// bay is painted on the deck that carries the car, where the car must stop,
// so it is the bay on a moving body nearest the spot. Null when there is none.
const eng::GroundMarking* BayOf(const eng::World& w, const eng::Object& spot);

// Pins the car along X and starts the lift 0.5 s later; fires once. The car
// rides in its box until the lift has stopped.
class CarFreeze final : public eng::Behaviour {
 public:
  eng::Ref<eng::Animation> Lifter;
  void OnTriggerEnter(eng::Object& other) override;
  void Update() override { ride_.Hold(); }
  void OnDisable() override { ride_.Release(); }
  eng::Task parkingpoint();
  static void Describe(eng::TypeBuilder<CarFreeze>& t);

 private:
  RideHold ride_;
};

// Frees the car from every constraint; fires once.
class CarUnFreez final : public eng::Behaviour {
 public:
  void OnTriggerEnter(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<CarUnFreez>& t);
};

}  // namespace car
