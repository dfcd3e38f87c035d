#include "app/parts.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_system.h"

namespace app {

namespace {

class PhysicsPart final : public Part {
 public:
  explicit PhysicsPart(PartContext& c) : vehicles_(c.world, physics_) {
    // Input and the car's controls before the physics steps that use them.
    c.world.AddSystem(&vehicles_);
    c.world.AddSystem(&physics_);
    eng::World& w = c.world;
    c.console.AddCommand("drive", [&w](const std::vector<std::string>& a, std::string&, std::string& err) {
      if (a.size() != 3) {
        err = "usage: drive <throttle 0..1> <brake 0..1> <steer -1..1>";
        return false;
      }
      float v[3];
      const float lo[3] = {0, 0, -1};
      const char* names[3] = {"throttle", "brake", "steer"};
      for (int i = 0; i < 3; ++i)
        if (!eng::ParseFloat(a[static_cast<size_t>(i)], v[i]) || v[i] < lo[i] || v[i] > 1) {
          err = std::string(names[i]) + " is a number from " + (i == 2 ? "-1" : "0") + " to 1, not '" +
                a[static_cast<size_t>(i)] + "'";
          return false;
        }
      eng::ControlState& s = eng::InputSlot(w, eng::InputSource::Console);
      s.throttle = v[0];
      s.brake = v[1];
      s.steer = v[2];
      return true;
    });
  }

 private:
  // The vehicle system listens to the physics steps: physics goes first.
  eng::PhysicsSystem physics_;
  eng::VehicleSystem vehicles_;
};

}  // namespace

// The physics system and the vehicle package's console command `drive`.
std::unique_ptr<Part> InstallPhysics(PartContext& c) { return std::make_unique<PhysicsPart>(c); }

}  // namespace app
