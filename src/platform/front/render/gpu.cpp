#include "platform/front/render/gpu.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <vector>

namespace front {

void Bound(const MeshData& m, GpuMesh& g) {
  if (m.vertices.empty()) return;
  float lo[3] = {m.vertices[0].px, m.vertices[0].py, m.vertices[0].pz}, hi[3] = {lo[0], lo[1], lo[2]};
  for (const Vertex& v : m.vertices) {
    const float p[3] = {v.px, v.py, v.pz};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  for (int k = 0; k < 3; ++k) g.center[k] = (lo[k] + hi[k]) / 2;
  float r2 = 0;
  for (const Vertex& v : m.vertices) {
    float dx = v.px - g.center[0], dy = v.py - g.center[1], dz = v.pz - g.center[2];
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  g.radius = std::sqrt(r2);
}

GpuMesh UploadMesh(const MeshData& m) {
  GpuMesh g;
  Bound(m, g);
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)), m.indices.data(),
               GL_STATIC_DRAW);
  auto attr = [](GLuint i, GLint n, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
  };
  attr(0, 3, offsetof(Vertex, px));
  attr(1, 3, offsetof(Vertex, nx));
  attr(2, 2, offsetof(Vertex, u));
  attr(3, 1, offsetof(Vertex, ao));
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
  g.cpu = std::make_shared<const MeshData>(m);
  return g;
}

void FreeMesh(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m = {};
}

GLuint UploadTexture(const Picture& pic) {
  if (pic.empty()) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width, pic.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Nearest between mip levels: a software renderer reads half the texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

bool DecodeImage(const unsigned char* bytes, size_t size, Picture& out, std::string& err) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!px) {
    err = std::string("unreadable image (") + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return true;
}

bool ReadImageFile(const std::string& path, Picture& out, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "no such image file";
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), out, err);
}

}  // namespace front
