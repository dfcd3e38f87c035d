#pragma once
// Assist-camera sensors on the car: while an obstacle or the parking spot is
// inside a sensor volume, the assist camera FrontCam and its on-screen frame
// `mirror` show. Forward sensors act while the car drives forward and retire
// once the car is parked on a finish volume; the rear one acts in reverse.
#include "platform/engine/components.h"
#include "platform/engine/world.h"

namespace car {

class AssistSensor : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> FrontCam;
  eng::ObjRef mirror;
  // The view goes when the level stops being driven (parked, failed, paused).
  void Update() override;

 protected:
  void ShowView(bool on);
};

class ForwardSensor : public AssistSensor {
 public:
  void Start() override;
  void Update() override;
  void OnTriggerStay(eng::Object& other) override;
  void OnTriggerExit(eng::Object& other) override;

 protected:
  struct Mode {
    const bool* parked;         // the `Parked` flag of the mode's contact handler
    bool clearsReverseAtStart;  // Easy Parking starts every level driving forward
  };
  explicit ForwardSensor(Mode m) : m_(m) {}

 private:
  Mode m_;
  bool parkedAtStart_ = false;
};

class CameraChange final : public ForwardSensor {
 public:
  CameraChange();
  static void Describe(eng::TypeBuilder<CameraChange>& t);
};

class CameraChangeCrismis final : public ForwardSensor {
 public:
  CameraChangeCrismis();
  static void Describe(eng::TypeBuilder<CameraChangeCrismis>& t);
};

class CameraChangeEasyPark final : public ForwardSensor {
 public:
  CameraChangeEasyPark();
  static void Describe(eng::TypeBuilder<CameraChangeEasyPark>& t);
};

class CameraChangeFunPark final : public ForwardSensor {
 public:
  CameraChangeFunPark();
  static void Describe(eng::TypeBuilder<CameraChangeFunPark>& t);
};

class CamerachangeBack final : public AssistSensor {
 public:
  void OnTriggerStay(eng::Object& other) override;
  void OnTriggerExit(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<CamerachangeBack>& t);
};

}  // namespace car
