#pragma once
// A recorded attempt at a level: the level it was (mode, number, a hash of the
// level's file), the game's version, the start state, and frame by frame the
// player's inputs and the car's pose. Runs repeat bit for bit, so the inputs
// and frame times alone play the attempt again; the poses are kept (coarser)
// for a ghost car, and the last one exactly so a playback can prove it ended
// where the attempt did.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace level {

struct RecordedFrame {
  float dt = 0;         // the real frame time handed to the world
  float timeScale = 1;  // the game's (the pause panel slows it)
  float throttle = 0, brake = 0, steer = 0;
  bool handbrake = false;
  float gear = 0;         // the gear selector's value (0 drive .. 1 reverse)
  bool semiAuto = false;  // the driver picks the direction (the car's semiAutomaticGear)
  int32_t view = 0;       // the camera view
  eng::Vec3 position;
  eng::Quat rotation;
};

struct Recording {
  std::string version;  // the game's
  std::string mode;     // the mode's name ("Easy" .. "Drift")
  int32_t level = 0;
  uint64_t levelHash = 0;
  int32_t scene = -1;
  // The start state, as it was when the level's scene began to load.
  // The car slot and the garage car shape the physics too, so they are kept.
  int32_t modesel = 0, rivalSelection = 0, carSelect = 0, playerCar = 0;
  bool reverse = false;
  std::vector<RecordedFrame> frames;
  // The car's exact pose after the last frame.
  eng::Vec3 endPosition;
  eng::Quat endRotation;

  // The longest attempt kept: past it the recording stops.
  static constexpr double kMaxSeconds = 600;
  double Seconds() const;
};

// The file's bytes: run-length coded inputs, delta coded poses, a checksum.
std::string Encode(const Recording& r);
// False with `err` saying what is wrong (without the file's name).
bool Decode(const std::string& bytes, Recording& out, std::string& err);

// Written through a temporary beside it and renamed, so a failed write leaves
// any older file whole. False with a one-line `err` naming the file.
bool SaveRecording(const std::string& path, const Recording& r, std::string& err);
bool LoadRecording(const std::string& path, Recording& out, std::string& err);

// FNV-1a of a file's bytes; 0 when it cannot be read.
uint64_t HashFile(const std::string& path);

}  // namespace level
