/*
 * Turns CPU meshes and decoded pictures into GL buffers and textures, and draws meshes many at a
 * time. UploadMesh records the vertex layout in a vertex array; unless the mesh carries its own
 * looks, pose and look attributes stay disabled there, so a plain draw reads them from the current
 * values SetLook leaves in the context. DrawInstanced points those attributes at an instance
 * buffer for one draw, then disables them again. Image files pass through DecodeImage to RGBA, and
 * UploadTexture builds the mip chain with HalfSize. Whatever touches GL needs a current context.
 */
#include "platform/front/render/gpu.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <vector>

namespace front {

// An empty mesh leaves the sphere as it was. Otherwise one pass finds the box and a second the
// vertex farthest from its centre: vertices at x = 0 and x = 2 give centre 1 and radius 1.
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

namespace {

// Reads from the buffer bound to GL_ARRAY_BUFFER at the call and records that in the bound vertex
// array, so both must be bound first. Divisor 0 steps per vertex, 1 per instance.
void Attrib(GLuint i, GLint n, GLsizei stride, size_t offset, GLuint divisor) {
  glEnableVertexAttribArray(i);
  glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  glVertexAttribDivisor(i, divisor);
}

}  // namespace

GpuMesh UploadMesh(const MeshData& m, const std::vector<VertexLook>* look) {
  GpuMesh g;
  Bound(m, g);
  glGenVertexArrays(1, &g.vao);
  // Must be bound before the index buffer, because the vertex array is what remembers that
  // binding.
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)), m.indices.data(),
               GL_STATIC_DRAW);
  Attrib(0, 3, sizeof(Vertex), offsetof(Vertex, px), 0);
  Attrib(1, 3, sizeof(Vertex), offsetof(Vertex, nx), 0);
  Attrib(2, 2, sizeof(Vertex), offsetof(Vertex, u), 0);
  Attrib(3, 1, sizeof(Vertex), offsetof(Vertex, ao), 0);
  // Looks that do not match the vertices one for one are ignored, and the mesh then draws with
  // SetLook's values like a plain one.
  if (look && look->size() == m.vertices.size()) {
    glGenBuffers(1, &g.lookVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.lookVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(look->size() * sizeof(VertexLook)), look->data(),
                 GL_STATIC_DRAW);
    Attrib(kTintAttrib, 3, sizeof(VertexLook), offsetof(VertexLook, r), 0);
    Attrib(kSpecularAttrib, 2, sizeof(VertexLook), offsetof(VertexLook, specular), 0);
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
  // A full copy of the data, shared by copies of the GpuMesh. The GL names are copied as plain
  // numbers, so only one of those copies may be given to FreeMesh.
  g.cpu = std::make_shared<const MeshData>(m);
  return g;
}

// Clearing the struct at the end makes a second call on it do nothing, and drops its hold on the
// CPU copy.
void FreeMesh(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  if (m.lookVbo) glDeleteBuffers(1, &m.lookVbo);
  m = {};
}

// These are context values, not part of a vertex array, and count only where the attribute's array
// is disabled. A matrix fills four attributes in a row, one column each.
void SetLook(const glm::mat4& model, const glm::vec3& tint, float specular, float shininess) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttrib + c, &model[static_cast<glm::length_t>(c)][0]);
  glVertexAttrib3fv(kTintAttrib, &tint[0]);
  glVertexAttrib2f(kSpecularAttrib, specular, shininess);
}

// Not for a mesh with a lookVbo: its tint and highlight attributes are pointed at the instances
// here and end up disabled, so its own looks would be lost.
void DrawInstanced(const GpuMesh& m, GLuint buffer, const std::vector<Instance>& instances) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
               GL_STREAM_DRAW);
  Attrib(kTintAttrib, 3, sizeof(Instance), offsetof(Instance, tint), 1);
  Attrib(kSpecularAttrib, 2, sizeof(Instance), offsetof(Instance, specular), 1);
  for (GLuint c = 0; c < 4; ++c)
    Attrib(kModelAttrib + c, 4, sizeof(Instance), offsetof(Instance, model) + c * sizeof(glm::vec4), 1);
  glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(instances.size()));
  // Plain draws of the mesh take their pose and look from SetLook again.
  for (GLuint i = kTintAttrib; i < kModelAttrib + 4; ++i) {
    // Covers attributes 4 to 9. Left enabled, they would make the next plain draw of this mesh
    // read the instance buffer instead of SetLook's values.
    glDisableVertexAttribArray(i);
    glVertexAttribDivisor(i, 0);
  }
}

Picture HalfSize(const Picture& pic) {
  Picture out;
  out.width = std::max(1, pic.width / 2);
  out.height = std::max(1, pic.height / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  // Widened to unsigned so four bytes and the rounding 2 add up without wrapping, at most 1022.
  auto at = [&](int x, int y, int c) {
    return unsigned{pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4 + static_cast<size_t>(c)]};
  };
  for (int y = 0; y < out.height; ++y) {
    // The clamp matters for a side of one, where both samples fall on row 0. A 5 by 1 picture
    // becomes 2 by 1 from columns 0 to 3, and texels 10, 11 then average as (10 + 11 + 10 + 11 +
    // 2) / 4 = 11.
    const int y0 = std::min(2 * y, pic.height - 1), y1 = std::min(2 * y + 1, pic.height - 1);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = std::min(2 * x, pic.width - 1), x1 = std::min(2 * x + 1, pic.width - 1);
      for (int c = 0; c < 4; ++c)
        out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(
            (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
    }
  }
  return out;
}

// Gives 0 for an empty picture, without making a texture. Otherwise the new texture is left bound
// and the caller owns it.
GLuint UploadTexture(const Picture& pic) {
  if (pic.empty()) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width, pic.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.rgba.data());
  // The levels are made here rather than by glGenerateMipmap: a software
  // renderer compiles its mipmap blit anew for each kind of size (a side a
  // power of two or not), 40-50 ms inside the frame that first uploads one.
  Picture level;
  const Picture* above = &pic;
  // Goes all the way to 1 by 1, as 8 by 2, 4 by 1, 2 by 1, 1 by 1: the mipmap filter below needs a
  // complete chain.
  for (int l = 1; above->width > 1 || above->height > 1; ++l) {
    // From the second round `above` points at `level` itself; HalfSize finishes its new picture
    // before the assignment replaces the old one.
    level = HalfSize(*above);
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 level.rgba.data());
    above = &level;
  }
  // Nearest between mip levels: a software renderer reads half the texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

bool DecodeImage(const unsigned char* bytes, size_t size, Picture& out, std::string& err) {
  int w = 0, h = 0, n = 0;
  // The last 4 asks for four channels whatever the file holds; `n` gets the file's own count and
  // is not used.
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
  // The extra parentheses keep this from being read as a function declaration. A file that opens
  // but is no image fails in DecodeImage, with its reason.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), out, err);
}

}  // namespace front
