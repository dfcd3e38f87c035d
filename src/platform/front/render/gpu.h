#pragma once
// Meshes and pictures on the GPU, and pictures read from image files.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/front/art/pictures.h"
#include "platform/front/gl/gl.h"
#include "platform/front/render/meshes.h"

namespace front {

// The lit program takes a thing's pose and look as vertex attributes (aTint,
// aSpecular, aModel): one value for a whole draw, per vertex in merged
// scenery, or per instance, so that things of many colours and places share a draw.
constexpr GLuint kTintAttrib = 4, kSpecularAttrib = 5, kModelAttrib = 6;  // the model takes 6 to 9

// Per vertex of merged scenery: the look of the item it came from.
struct VertexLook {
  float r, g, b;  // linear
  float specular, shininess;
};

// One instance of an instanced draw.
struct Instance {
  glm::mat4 model;
  glm::vec3 tint;
  float specular, shininess;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0, lookVbo = 0;  // lookVbo: per-vertex looks, for merged scenery
  GLsizei count = 0;
  float center[3] = {0, 0, 0}, radius = 0;  // a sphere round every vertex, for culling
  // What was uploaded, kept so that still scenery can be merged into one mesh.
  std::shared_ptr<const MeshData> cpu;
};
// The bounding sphere of a mesh's vertices (centre of their box).
void Bound(const MeshData& m, GpuMesh& g);

// `look`, one per vertex, makes the mesh carry its looks itself (merged scenery).
GpuMesh UploadMesh(const MeshData& m, const std::vector<VertexLook>* look = nullptr);
void FreeMesh(GpuMesh& m);
// The pose and look of the next plain draw (and the pose of a merged one: the identity).
void SetLook(const glm::mat4& model, const glm::vec3& tint, float specular, float shininess);
// `m` once per instance: the instances go into `buffer` and ride the mesh's
// vertex array for this draw only. Leaves that vertex array bound.
void DrawInstanced(const GpuMesh& m, GLuint buffer, const std::vector<Instance>& instances);
// The next mip level down, halved and rounded down as GL sizes levels: each
// texel the mean of the two by two above it (an odd size's last row or column
// is left out, a side of one kept).
Picture HalfSize(const Picture& pic);
// Mipmapped, repeating; row 0 of the picture at v = 0.
GLuint UploadTexture(const Picture& pic);

// PNG or JPEG bytes, or a file, as RGBA8. False with a short reason.
bool DecodeImage(const unsigned char* bytes, size_t size, Picture& out, std::string& err);
bool ReadImageFile(const std::string& path, Picture& out, std::string& err);

}  // namespace front
