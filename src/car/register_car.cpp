#include "car/camera_views.h"
#include "car/driving_aids.h"
#include "platform/engine/registry.h"

// src/car/ is shared by three groups of types, each registering its own.
void RegisterCarHandlers(eng::Registry& r);   // car/contact_handlers.cpp
void RegisterCarVehicle(eng::Registry& r);    // car/vehicle_adaptations.cpp
void RegisterCarMechanics(eng::Registry& r);  // car/mechanics.cpp
void RegisterPlayerCar(eng::Registry& r);     // car/player_car.cpp

void Register_car(eng::Registry& r) {
  RegisterCarHandlers(r);
  RegisterCarVehicle(r);
  RegisterCarMechanics(r);
  RegisterPlayerCar(r);
  r.Register<car::CameraViews>("CameraViews");
  r.Register<car::DrivingAids>("DrivingAids");
}
