#pragma once
// The autopilot: drives the active car to its parking spot through the same
// control state a player fills (throttle, brake, steer) and the on-screen gear
// selector for reverse.
//
// It plans with the car's turning circle (a Hybrid A* search over position and
// heading, forward and reverse arcs, on a grid made from the level's solid
// colliders and fail zones), follows the plan at parking speed with pure
// pursuit, and plans again when it strays or gets stuck.
//
// Targets, in order:
//   1. route hints: active objects named "Via1", "Via2", ... (reached within
//      2 m, any heading) — a level designer places them where a lift, a
//      platform or a ramp wants the car to go first;
//   2. an active intermediate parking point (Parking2Points, Parking2Points_Mode),
//      after which it waits until the final spot shows;
//   3. the nearest active trigger tagged "Finish" (or "aifinish"), entered
//      along the long axis of its GroundMarking when it has one.
// While the car is held (frozen constraints, kinematic, or not yet shown) it
// brakes and waits. It is done when the level controller's watch has ended.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace eng {
class CarController;
}

namespace car {

struct Pose {
  float x = 0, z = 0, yaw = 0;  // yaw: radians from +Z toward +X (the car's right)
};

struct PathPoint {
  Pose pose;
  int dir = 1;  // 1 forward, -1 reverse
};

// The level seen from above: inflated obstacles on a grid.
class OccupancyGrid {
 public:
  void Reset(float minX, float minZ, float maxX, float maxZ, float cell);
  // An oriented rectangle (centre, half extents, yaw), grown by `inflate`.
  void AddBox(float cx, float cz, float hx, float hz, float yaw, float inflate);
  bool Blocked(float x, float z) const;
  int width() const { return w_; }
  int height() const { return h_; }
  float cell() const { return cell_; }
  float minX() const { return x0_; }
  float minZ() const { return z0_; }
  bool BlockedCell(int i, int j) const {
    return i < 0 || j < 0 || i >= w_ || j >= h_ || cells_[size_t(j) * size_t(w_) + size_t(i)];
  }

 private:
  float x0_ = 0, z0_ = 0, cell_ = 0.25f;
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> cells_;
};

struct PlanGoal {
  float x = 0, z = 0;
  float tolerance = 0.7f;
  bool anyHeading = true;
  float yaw = 0;         // the bay's axis; either direction is accepted
  float lateral = 1e9f;  // how far off the axis (with a heading)
  float headingTolerance = 0.3f;
  // A straight way in: the search ends on the bay's middle line, square to it,
  // between `straightMin` and `straightMax` metres before (x, z), and the path
  // runs straight on from there. `yaw` is then the way into the bay.
  float straightMin = 0, straightMax = 0;
};

struct CarShape {
  float wheelBase = 2.6f;
  float maxSteerRad = 0.6f;
  float halfLength = 2.15f, halfWidth = 0.9f;
};

// A path from `start` to `goal`, or empty when none was found; a thorough
// plan, finding none at first, looks further before it gives up. A staged
// goal's straight may cross `avoid`; the way to it may not.
std::vector<PathPoint> PlanPath(const OccupancyGrid& grid, const CarShape& shape, Pose start, const PlanGoal& goal,
                                bool thorough = true, const OccupancyGrid* avoid = nullptr);

class Autopilot final : public eng::System {
 public:
  enum class State { Idle, Driving, Parked, Failed };
  void Engage(eng::World& w);
  void Disengage(eng::World& w);
  State state() const { return state_; }
  const std::string& why() const { return why_; }
  void BeforeFrame(eng::World& w) override;
  void OnSceneUnloaded(eng::World& w) override;

 private:
  // A re-look from a moving car is not thorough: the plan it is on still holds.
  // A re-look from a moving car keeps the way it is on while that is clear,
  // and trades a straight way into a bay only for another.
  bool Plan(eng::World& w, eng::Object& carObj, eng::CarController& car, bool thorough, bool relook = false);
  void Follow(eng::World& w, eng::Object& carObj, eng::CarController& car);
  void SetDirection(eng::World& w, eng::CarController& car, int dir);
  bool LevelEnded(eng::World& w, bool& failed) const;

  State state_ = State::Idle;
  std::string why_;
  std::vector<PathPoint> path_;
  size_t progress_ = 0;
  int dir_ = 1;
  int replans_ = 0;
  float stuckFor_ = 0, waitFor_ = 0, sincePlan_ = 0;
  std::vector<std::string> reachedVias_;
  eng::ObjRef target_;
  bool targetIsIntermediate_ = false;
  bool targetIsVia_ = false;
  // The bay's middle line (a point on it and its heading), for the way in.
  bool bayLine_ = false;
  float bayX_ = 0, bayZ_ = 0, bayYaw_ = 0;
  // The plan ends on a straight along that line, from this point of path_ on.
  bool staged_ = false;
  size_t straightFrom_ = 0;
  uint64_t layout_ = 0;  // where the obstacles stood at the last look
};

}  // namespace car
