/*
 * Steers the garage view through two angles, _x for the turn and _y for the tilt. OnDrag changes
 * both, while Update adds the idle turn when no drag is on and eases the pivot towards them. Start
 * finds that pivot by name; until then the pivot is simply not moved.
 */
#include "menu/garage_camera.h"

#include <algorithm>

// With limits of -360 and 360, 361 becomes 1, the same pose, so the idle turn runs on instead of
// sticking at the limit.
float clampRotation(float a, float min, float max) {
  if (a > 360) a -= 360;
  if (a < -360) a += 360;
  return std::clamp(a, min, max);
}

void MainCameraSwipe::Start() { _cameraRotationPoint = world().FindAny("Camera Rotation Point"); }

void MainCameraSwipe::Snap() {
  // Cleared as well as the pivot, or Update would ease back to the old angles.
  _x = _y = 0;
  _localRoation = eng::Quat::Euler({0, 0, 0});
  if (auto* p = _cameraRotationPoint.get()) p->SetRotation(_localRoation);
}

void MainCameraSwipe::OnDrag(float dx, float dy) {
  float dt = time().deltaTime;
  _x += _draggedRotationSpeed * dt * dx;
  _y += _draggedRotationSpeed * dt * dy;
  // _x turns about the vertical axis, hence the Y limits; _y takes the X ones.
  _x = clampRotation(_x, _minYRotation, _maxYRoation);
  _y = clampRotation(_y, _minXRotation, _maxXRotation);
}

void MainCameraSwipe::Update() {
  float dt = time().deltaTime;
  if (!_draggingStatus) {
    _x += _defaultRotationSpeed * dt;
    _x = clampRotation(_x, _minYRotation, _maxYRoation);
  }
  _localRoation = eng::Quat::Euler({_y, _x, 0});
  // At factor 5 a 0.02 s frame covers a tenth of the remaining way; the clamp stops long frames
  // overshooting.
  if (auto* p = _cameraRotationPoint.get())
    p->SetRotation(eng::Slerp(p->rotation(), _localRoation, std::clamp(dt * _rotationSmoothingFactor, 0.0f, 1.0f)));
}

void MainCameraSwipe::Describe(eng::TypeBuilder<MainCameraSwipe>& t) {
  t.Field("_defaultRotationSpeed", &MainCameraSwipe::_defaultRotationSpeed)
      .Field("_draggedRotationSpeed", &MainCameraSwipe::_draggedRotationSpeed)
      .Field("_rotationSmoothingFactor", &MainCameraSwipe::_rotationSmoothingFactor)
      .Field("_minYRotation", &MainCameraSwipe::_minYRotation)
      .Field("_maxYRoation", &MainCameraSwipe::_maxYRoation)
      .Field("_minXRotation", &MainCameraSwipe::_minXRotation)
      .Field("_maxXRotation", &MainCameraSwipe::_maxXRotation)
      .Field("_x", &MainCameraSwipe::_x)
      .Field("_y", &MainCameraSwipe::_y)
      .Field("_draggingStatus", &MainCameraSwipe::_draggingStatus)
      .Field("_cameraRotationPoint", &MainCameraSwipe::_cameraRotationPoint);
}

void cameraRotate::Update() {
  eng::Object& o = object();
  o.SetLocalRotation(o.localRotation() * eng::Quat::AxisAngle({0, 1, 0}, 0.2f));
}
