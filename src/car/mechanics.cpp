/*
 * Registers the parking, camera, platform and prop components with the engine, each under a string
 * equal to its class name. The string is given by hand, so renaming a class leaves the registered
 * name as it was.
 */
#include "car/mechanics_cameras.h"
#include "car/mechanics_parking.h"
#include "car/mechanics_platforms.h"
#include "car/mechanics_props.h"
#include "platform/engine/registry.h"

// Only the final classes are listed; bases such as ForwardSensor, IntermediatePoint and
// PlatformTrigger are not.
void RegisterCarMechanics(eng::Registry& r) {
  r.Register<car::Parking2Points>("Parking2Points");
  r.Register<car::Parking2Points_Mode>("Parking2Points_Mode");
  r.Register<car::CarFreeze>("CarFreeze");
  r.Register<car::CarUnFreez>("CarUnFreez");
  r.Register<car::ArrowOff>("ArrowOff");
  r.Register<car::BarrierTrigger>("BarrierTrigger");
  r.Register<car::BarrierTrigger2>("BarrierTrigger2");
  r.Register<car::HurdleUnlock>("HurdleUnlock");
  r.Register<car::SpikeSound>("SpikeSound");
  r.Register<car::PointtoDestny>("PointtoDestny");
  r.Register<car::CameraChange>("CameraChange");
  r.Register<car::CameraChangeCrismis>("CameraChangeCrismis");
  r.Register<car::CameraChangeEasyPark>("CameraChangeEasyPark");
  r.Register<car::CameraChangeFunPark>("CameraChangeFunPark");
  r.Register<car::CamerachangeBack>("CamerachangeBack");
  r.Register<car::CarMoveWithAnim>("CarMoveWithAnim");
  r.Register<car::CarMoveWithAnim15>("CarMoveWithAnim15");
}
