#pragma once
// The garage's view: a pivot that turns slowly by itself and follows the
// player's drags, and a turntable.
#include "platform/engine/touch.h"
#include "platform/engine/world.h"

// limit(a, min, max): one wrap of a full turn either way, then a clamp.
float clampRotation(float a, float min, float max);

// Sits on the garage's TouchArea (or is its receiver).
class MainCameraSwipe final : public eng::Behaviour, public eng::DragHandler {
 public:
  float _defaultRotationSpeed = 10;                // degrees per second, idle turn
  float _draggedRotationSpeed = 10;                // degrees per second per pixel of drag
  float _rotationSmoothingFactor = 5;              // per second
  float _minYRotation = -360, _maxYRoation = 360;  // turn about the vertical axis
  float _minXRotation = 0, _maxXRotation = 60;     // tilt

  // The rest is the camera's own state, readable for tests.
  float _x = 0, _y = 0;
  bool _draggingStatus = false;
  eng::ObjRef _cameraRotationPoint;
  eng::Quat _localRoation;

  void Start() override;
  void Update() override;
  void OnDragStart() override { _draggingStatus = true; }
  void OnDrag(float dx, float dy) override;
  void OnDragEnd() override { _draggingStatus = false; }
  // Back to the starting view at once, no easing.
  void Snap();
  static void Describe(eng::TypeBuilder<MainCameraSwipe>& t);
};

// Turns its object 0.2 degrees about its own vertical axis every frame.
class cameraRotate final : public eng::Behaviour {
 public:
  void Update() override;
  static void Describe(eng::TypeBuilder<cameraRotate>&) {}
};
