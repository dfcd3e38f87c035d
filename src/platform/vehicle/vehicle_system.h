#pragma once
// The vehicle package's world part: merges the input slots before physics,
// reads the on-screen controls, and drives every car's btRaycastVehicle in
// each physics step. Installed beside the physics system (app/install_physics).
#include <memory>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

class btRaycastVehicle;

namespace eng {

class VehicleSystem final : public System {
 public:
  explicit VehicleSystem(World& w, PhysicsSystem& physics);
  ~VehicleSystem() override;
  VehicleSystem(const VehicleSystem&) = delete;
  VehicleSystem& operator=(const VehicleSystem&) = delete;

  void BeforeFrame(World& w) override;

  ControlState controls;  // merged, what the player's car reads
  ControlState slots[static_cast<int>(InputSource::kCount)];

  // Components tell the system when they come and go.
  void AddCar(CarController& c);
  void RemoveCar(CarController& c);
  void ControlChanged(Component& c, bool live);

  struct Impl;
  // The Bullet vehicles driven now, for the physics benchmark's bare step.
  std::vector<btRaycastVehicle*> bulletVehicles() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
