#pragma once
// Model files that scenes name: glTF binaries under data/models. A scene that
// names a missing or broken one does not load (the old scene stays), with one
// line "data/models/FILE: what". The engine looks at a file's frame only; the
// window's loader (installed as Services::models) reads it whole and keeps it.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Object;
class World;

class ModelFiles {
 public:
  virtual ~ModelFiles() = default;
  // `rel` is under data/models. False with "data/models/REL: what".
  virtual bool Check(const std::string& dataDir, const std::string& rel, std::string& err) = 0;
  // A scene's objects, built and checked, before they replace the old scene:
  // the moment to get ready whatever they will draw.
  virtual void SceneBuilt(const std::vector<std::shared_ptr<Object>>&) {}
  // A model file or a picture a scene read ahead names: Prepare does what
  // needs no GL (draws a picture, decodes an image) on the reader's thread,
  // so it must keep to its own data; Warm then makes it ready (reads a model,
  // uploads), a frame of a loading screen at a time, not in the frame that builds it.
  virtual void Prepare(const std::string& dataDir, const std::string& name) {
    (void)dataDir;
    (void)name;
  }
  virtual void Warm(const std::string& dataDir, const std::string& name) {
    (void)dataDir;
    (void)name;
  }
};

// The wheels every car model wears, and the rim when a renderer names none.
inline constexpr const char* kTyreModel = "wheels/tyre.glb";
inline constexpr const char* kDefaultRimModel = "wheels/rim_1.glb";

// Lower-detail files beside a model, made by the art pipeline:
// "cars/sedan.glb" at level 1 is "cars/sedan_lod1.glb"; level 0 is the model.
inline constexpr int kModelLods = 2;  // the most levels below a model's own
std::string LodModelPath(const std::string& rel, int level);
// The share of the screen's height that something `height` m tall fills at
// `distance` m, through a lens of vertical field `fovYDeg` degrees.
float ScreenShare(float height, float distance, float fovYDeg);
// The level of detail for a model filling `share` of the screen's height: 0
// (its own) from 100 px of 720, 1 from 60 px, 2 below. By share, not pixels,
// so a car looks the same at every window size.
int ModelLodFor(float share);

// The frame of a glTF binary: its header, its length and its JSON chunk.
bool CheckGlbFile(const std::string& dataDir, const std::string& rel, std::string& err);

// Every model the objects' renderers name (and a car model's tyre and rim),
// through `files` or, without one, CheckGlbFile.
bool CheckModels(const std::vector<std::shared_ptr<Object>>& objects, const std::string& dataDir, ModelFiles* files,
                 std::string& err);

}  // namespace eng
