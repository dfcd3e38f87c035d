#pragma once
// Models: glTF binaries under data/models, read through assimp, kept on the
// GPU by path. Read at scene load (the window installs the cache as the
// world's ModelFiles), so the first frame of a level draws without a stall.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/models.h"
#include "platform/front/art/pictures.h"
#include "platform/front/render/gpu.h"
#include "platform/front/render/meshes.h"

namespace front {

// A model as read from its file, before the GPU sees it.
struct ModelData {
  struct Material {
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    glm::vec3 emissive{0};
    Picture base;  // the base colour's texture
    float specular = 0.2f, shininess = 24;
  };
  struct Mesh {
    MeshData data;
    int material = 0;
  };
  struct Part {
    int mesh = 0;
    glm::mat4 local{1};  // in the model's frame
  };
  std::vector<Material> materials;
  std::vector<Mesh> meshes;
  std::vector<Part> parts;
  std::map<std::string, glm::mat4> nodes;  // every named node, in the model's frame
  glm::vec3 lo{0}, hi{0};                  // bounds of what draws
};

// `path` on disk; errors say "`label`: what". Images inside the file or next
// to it (kept inside `dataDir`). The file's frame is glTF's (right-handed,
// x on a car's left); what comes out is the game's (x on the right), the
// same shape seen the same way.
bool ReadModel(const std::string& path, const std::string& label, const std::string& dataDir, ModelData& out,
               std::string& err);

struct Model {
  struct Material {
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    glm::vec3 emissive{0};
    GLuint base = 0;
    float specular = 0.2f, shininess = 24;
  };
  struct Part {
    const GpuMesh* mesh = nullptr;
    int material = 0;
    glm::mat4 local{1};
  };
  std::vector<GpuMesh> meshes;
  std::vector<Material> materials;
  std::vector<Part> parts;
  std::map<std::string, glm::mat4> nodes;
  glm::vec3 lo{0}, hi{0};
  size_t triangles = 0;
};

// The model for drawing; `upload` false leaves the GPU out (meshes of no
// buffers), for tests that look at what would be drawn.
std::unique_ptr<Model> BuildModel(const ModelData& d, bool upload);

class ModelCache final : public eng::ModelFiles {
 public:
  ModelCache() = default;
  ModelCache(const ModelCache&) = delete;
  ModelCache& operator=(const ModelCache&) = delete;
  ~ModelCache() override;  // needs the GL context that uploaded them
  // Reads and uploads `rel` (under data/models) unless it is kept already.
  bool Check(const std::string& dataDir, const std::string& rel, std::string& err) override;
  // The kept model, reading it first; nullptr (and `err`) when it cannot be had.
  // A file that failed once is not read again.
  const Model* Get(const std::string& dataDir, const std::string& rel, std::string& err);
  size_t size() const { return models_.size(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<Model>> models_;
  std::unordered_map<std::string, std::string> failed_;
};

}  // namespace front
