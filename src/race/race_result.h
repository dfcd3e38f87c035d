#pragma once
// The rival race as a race: the rival's lane ends in a bay of its own, and
// the rival's time is its first entry into that bay. While both drive, the
// HUD says who is ahead; once the player parks, the complete panel says who
// parked first and by how much. Nothing here steers the rival or changes how
// a level is won or lost.
#include <string>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

// The words of the race's outcome: both times in seconds of driving, the
// rival's below zero while it has not parked.
std::string RaceOutcome(double playerSeconds, double rivalSeconds);

class RaceResult : public eng::Behaviour {
 public:
  eng::ObjRef rivalStart;                     // where the rivals' lane begins
  eng::Ref<eng::Text> lead;                   // the HUD's line: who is ahead
  std::string resultText = "RaceResultText";  // the complete panel's line, by its name
  float rivalTime = -1;                       // seconds of driving when the rival first entered its bay
  float playerTime = -1;                      // the same for the player's park
  void Update() override;
  void OnTriggerEnter(eng::Object& other) override;
  static void Describe(eng::TypeBuilder<RaceResult>& t);

 private:
  float playerFrom_ = -1, rivalFrom_ = -1;  // distances to each bay when the race began
  double Clock() const;
};
