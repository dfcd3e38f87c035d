#pragma once
// Meshes and pictures on the GPU, and pictures read from image files.

#include <memory>
#include <string>

#include "platform/front/art/pictures.h"
#include "platform/front/gl/gl.h"
#include "platform/front/render/meshes.h"

namespace front {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  float center[3] = {0, 0, 0}, radius = 0;  // a sphere round every vertex, for culling
  // What was uploaded, kept so that still scenery can be merged into one mesh.
  std::shared_ptr<const MeshData> cpu;
};
// The bounding sphere of a mesh's vertices (centre of their box).
void Bound(const MeshData& m, GpuMesh& g);

GpuMesh UploadMesh(const MeshData& m);
void FreeMesh(GpuMesh& m);
// Mipmapped, repeating; row 0 of the picture at v = 0.
GLuint UploadTexture(const Picture& pic);

// PNG or JPEG bytes, or a file, as RGBA8. False with a short reason.
bool DecodeImage(const unsigned char* bytes, size_t size, Picture& out, std::string& err);
bool ReadImageFile(const std::string& path, Picture& out, std::string& err);

}  // namespace front
