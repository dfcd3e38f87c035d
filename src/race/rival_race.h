#pragma once
// The rival race of the rival parking levels: the drawn rival at its start
// point, the chain of five checkpoints and the markers that show it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

// Brings the rival chosen on the loading screen ("RivalSelection" 1..6) into
// the level and puts every rival car on the rival's start point.
class Rival_PlayerPosition : public eng::Behaviour {
 public:
  eng::ObjRef playerPosition;
  eng::ObjRef player1, player2, player3, player4, player5, player6;
  void OnEnable() override;
  static void Describe(eng::TypeBuilder<Rival_PlayerPosition>& t);
};

// Five checkpoints passed in order. A checkpoint is passed when its counter
// stands at exactly 4 when a check started by it ends its wait; the last one
// shows the win button.
class GameManager_for2 : public eng::Behaviour {
 public:
  static constexpr int32_t kSatisfied = 4;

  eng::ObjRef fifthPoint, Forthpoint, thirdpoint, seclastpoint, Lastpoint;  // in chain order
  eng::ObjRef WinButton;
  eng::ObjRef finish;  // what the win button hands the player's car as its finish trigger

  // One per checkpoint, from the first (parkingCounter4) to the last (Parkingcounter).
  static int32_t parkingCounter4, parkingCounter3, parkingCounter2, parkingCounter1, Parkingcounter;
  // The counter of that name, or nullptr.
  static int32_t* CounterNamed(std::string_view name);

  void Start() override;
  void Update() override;
  void Win();
  eng::Task fifth_Check();
  eng::Task forth_Check();
  eng::Task Thir_Check();
  eng::Task Sec_check();
  eng::Task Final_Check();
  static void Describe(eng::TypeBuilder<GameManager_for2>& t);

 private:
  eng::Task Check(size_t stage);
  bool won_ = false;
};

// Colours a checkpoint marker: white while any counter is 1 or more, else red.
class colorChanger : public eng::Behaviour {
 public:
  eng::ObjRef pic;
  void Start() override;
  void Update() override;
  static void Describe(eng::TypeBuilder<colorChanger>& t);

 private:
  eng::Ref<eng::SpriteRenderer> sprite_;
};

// Advances a checkpoint's counter: the number of the car's four wheels inside
// the checkpoint's marked bay (the GroundMarking on the same object), written
// every frame while the checkpoint is shown and put back to 0 when it goes.
class CheckpointWheels : public eng::Behaviour {
 public:
  std::string counter;  // a GameManager_for2 counter name, e.g. "parkingCounter4"
  eng::ObjRef car;      // empty: the active object tagged "Player"
  float height = 2;     // how far above or below the bay a wheel still counts
  int32_t wheelsInside = 0;
  void Update() override;
  void OnDisable() override;
  static void Describe(eng::TypeBuilder<CheckpointWheels>& t);
};

// Lays the race out from where the player's car stands when the level begins:
// once per scene, the first frame a car tagged "Player" is there, the course
// (this object and everything under it) takes the car's ground position and heading.
// So one course serves every level of the scene, each from its own start point.
class RaceCourse : public eng::Behaviour {
 public:
  bool anchored = false;
  void Update() override;
  static void Describe(eng::TypeBuilder<RaceCourse>& t);
};

// How a rival looks and drives: one of the garage's cars (1..7) in a paint and
// rims of its own, dressed as the player's car is (model, collider, handling).
class RivalLook : public eng::Behaviour {
 public:
  int32_t car = 2;
  int32_t rim = 0;  // 0..6
  eng::Color paint{0.85f, 0.1f, 0.1f, 1};
  float shiftUpRPM = 3500;  // a race start: short gears, early shifts (0 keeps the car's own)
  void Awake() override;
  static void Describe(eng::TypeBuilder<RivalLook>& t);
};

// The end of the rivals' lane: a rival that drives in has left the course and
// is taken off it, so a car that no code steers never wanders into the level.
class RaceLaneEnd : public eng::Behaviour {
 public:
  int32_t left = 0;  // rivals that have left
  void OnTriggerEnter(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<RaceLaneEnd>& t);
};
