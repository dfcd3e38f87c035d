#pragma once
// What one frame draws: the scene's renderers turned into draw items (shapes,
// models, cars with their wheels, ground markings, sprites). The renderer's
// own business; nothing outside this folder sees it.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"
#include "platform/front/render/gpu.h"
#include "platform/front/render/meshes.h"
#include "platform/front/render/model_cache.h"

namespace front {

struct DrawItem {
  const GpuMesh* mesh = nullptr;
  glm::mat4 model{1};
  glm::vec4 color{1, 1, 1, 1};  // linear
  glm::vec3 emissive{0};        // light of its own (lamps), linear
  GLuint tex = 0;
  glm::vec2 uvScale{1, 1};
  bool worldUv = false;  // the texture tiles in metres over the ground, whatever the object's size
  bool faceUv = false;   // the same along each face of a box (a wall), across it and up it
  float specular = 0.12f, shininess = 16;
  bool shadow = true;   // casts one
  bool seen = true;     // drawn in the view (false: a stand-in that only casts the shadow)
  bool closed = true;   // a solid seen from outside: its back faces are skipped
  int decal = 0;        // drawn pulled towards the eye: 1 flat floors, 2 paint on them
  bool still = false;   // of an object with no body nor behaviour of its own: may be merged
  bool merged = false;  // a whole batch of still scenery, every item of it as it was
  // A still prop with a lower-detail file comes from both files at once, so
  // its batch can hold both: 1 its own file's, drawn near, 2 the other's,
  // drawn far; 0 at every distance. `far`: its own size on screen asks for
  // the lower detail. `ground`: where it stands (x, z), which patch it keeps to.
  int detail = 0;
  bool far = false;
  glm::vec2 ground{0};
  // Instanced: the mesh once for each of these (their pose, colour and
  // highlight; `model` is the first's), all inside `bound`.
  const std::vector<Instance>* instances = nullptr;
  glm::vec4 bound{0};
  bool seeThrough() const { return color.a < 0.999f; }
  // The mesh's bounding sphere in the world (round every instance).
  glm::vec4 Sphere() const;
};

// A mesh's bounding sphere under a pose.
glm::vec4 MeshSphere(const GpuMesh& mesh, const glm::mat4& model);

// The six planes of a view-projection's box (normals pointing in), to skip
// what lies wholly outside it: a town around the car park is mostly behind
// the camera or beside it, and every draw costs a software renderer.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& vp) {
    glm::mat4 m = glm::transpose(vp);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool Sees(const glm::vec4& sphere) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), glm::vec3(sphere)) + p.w < -sphere.w) return false;
    return true;
  }
};

// sRGB as scenes write it to the linear light the shader works in.
glm::vec4 Linear(float r, float g, float b, float a);

class ItemGatherer {
 public:
  struct Hooks {
    std::function<GLuint(const std::string&)> texture;  // a picture or image file by name
    std::function<const GpuMesh&(Shape)> shape;
    std::function<const Model*(const std::string&)> model;  // kept or read now; nullptr when broken
  };
  explicit ItemGatherer(Hooks h) : h_(std::move(h)) {}
  // `eye`: where the screen camera stands (far wheels draw simpler).
  void Gather(eng::World& w, float dt, const glm::vec3& eye, std::vector<DrawItem>& out);
  // Beyond this, or on a car drawn from a lower-detail file, a car's wheels
  // are a plain tyre with the rim's picture, not its models.
  static constexpr float kWheelDetailDistance = 14;
  // A car drawn from its far file casts a blob: how dark at its middle, and
  // how far over the car's floor it lies (above the painted lines).
  static constexpr float kBlobDarkness = 0.6f, kBlobLift = 0.05f;
  // Wheel size per car model file from data/models/cars/cars.json, and
  // where to look for lower-detail files.
  void ReadCarSizes(const std::string& dataDir);
  // The model file to draw for a model `height` m tall at `distance` m from
  // the screen camera (of vertical field `fovY`): its own or a lower-detail one.
  std::string ModelFileFor(const std::string& model, float height, float distance, float fovY);

 private:
  struct WheelSize {
    float radius = 0.34f, width = 0.24f;
  };
  void AddShape(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose, glm::vec4 color, GLuint tex);
  void AddModel(const Model& m, const glm::mat4& pose, glm::vec4 tint, bool paintOnly);
  void AddProp(const eng::Object& o, const eng::MeshRenderer& mr, const Model& m, const glm::mat4& pose,
               glm::vec4 color);
  int LowerFiles(const std::string& model);  // how many lower-detail files it has
  void AddCar(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose, glm::vec4 color, GLuint tex,
              float dt);
  void AddWheels(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose, const Model* body, float dt);
  Hooks h_;
  std::vector<DrawItem>* out_ = nullptr;
  size_t wheelsFrom_ = SIZE_MAX;  // the current object's first wheel item
  glm::vec3 eye_{0};
  std::unordered_map<const eng::Object*, float> wheelSpin_;
  struct PropDetail {
    bool far = false;  // it drew its lower-detail file
    unsigned frame = 0;
  };
  std::unordered_map<const eng::Object*, PropDetail> propFar_;  // as each prop drew last
  unsigned frame_ = 0;
  size_t propsSeen_ = 0;  // this frame
  std::unordered_map<std::string, WheelSize> carWheels_;
  std::unordered_map<std::string, int> lods_;  // model file: how many lower-detail files it has
  std::string dataDir_;
  float fovY_ = 0;           // the screen camera's this frame; 0: none, full detail
  bool wheelModels_ = true;  // the current car's wheels may wear their models
};

}  // namespace front
