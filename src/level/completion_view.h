#pragma once
// Where a completion camera stands once the car is parked: levels stand far
// apart in one scene, so a camera fixed in the scene would look at nothing.
#include "platform/engine/object.h"

namespace level {

// Puts `cam` above and in front of the bay's way in (the nearest active
// "Finish" object to the car), looking at the car; with no bay, behind and
// above the car itself.
void FrameParkedCar(eng::Object& cam, const eng::Object& car);

// The intro camera's rig and its flight are laid out for a level standing at
// the scene's origin: moves them onto `lvl`, wherever it stands, and starts
// the flight from there.
void PlaceIntroAt(eng::Object& rig, const eng::Object& lvl);

}  // namespace level
