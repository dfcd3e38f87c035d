/*
 * Keeps two depth maps for the sun: a larger one with the merged casters alone, and the square
 * that is sampled. Draw first decides whether the larger map still serves, then hashes the
 * unmerged casters to see whether the square does too. If not, it copies a window of the larger
 * map into the square and draws the unmerged casters over it. Resize has to succeed before Draw,
 * which divides by half of `size_`.
 */
#include "platform/front/render/shadows.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace front {

ShadowMap::~ShadowMap() {
  // No framebuffer means Resize never made anything, so an unused map can go without a GL call.
  if (!fbo_) return;
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &tex_);
  glDeleteFramebuffers(1, &stillFbo_);
  glDeleteRenderbuffers(1, &stillDepth_);
  glDeleteBuffers(1, &instances_);
}

bool ShadowMap::Resize(int size, std::string& err) {
  if (size == size_ && fbo_) return true;
  size_ = size;
  // The storage of both maps is replaced below. Clearing this makes the next Draw redraw the still
  // map, which in turn invalidates the square.
  valid_ = false;
  if (!tex_) glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  // Integer depth: the one kind OpenGL ES takes for a depth texture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With comparison on, a lookup gives the result of the depth test, and linear filtering blends
  // neighbouring results instead of depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (!instances_) glGenBuffers(1, &instances_);
  if (!stillDepth_) glGenRenderbuffers(1, &stillDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, stillDepth_);
  // The margin goes on both sides: a square of 2048 gets a still map of 2240.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size + 2 * kMargin, size + 2 * kMargin);
  const GLenum none = GL_NONE;
  bool ok = true;
  auto attach = [&](GLuint& fbo, bool texture) {
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (texture) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
    else glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stillDepth_);
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  attach(fbo_, true);
  attach(stillFbo_, false);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) err = "shadow framebuffer incomplete";
  return ok;
}

// The hash and the drawing of moving casters both go through this test with the same light, so
// they agree on which items count.
bool ShadowMap::Casts(const DrawItem& it, bool merged, const Frustum& box) {
  return it.merged == merged && it.shadow && it.color.a >= 0.5f && box.Sees(it.Sphere());
}

// Hashes byte by byte, xor then multiply, as FNV-1a does. The order of the items counts. All
// instances of an item are mixed in, even those Casters leaves out, so movement just outside the
// square may cost a copy. With no casters the start value comes back, so two empty frames match.
uint64_t ShadowMap::MovingCasters(const std::vector<DrawItem>& items, const glm::mat4& light) {
  Frustum box(light);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  for (const DrawItem& it : items) {
    if (!Casts(it, false, box)) continue;
    auto mesh = reinterpret_cast<uintptr_t>(it.mesh);  // which mesh, by address
    mix(&mesh, sizeof mesh);
    if (!it.instances) mix(glm::value_ptr(it.model), sizeof(float) * 16);
    else
      for (const Instance& in : *it.instances) mix(glm::value_ptr(in.model), sizeof(float) * 16);
  }
  return h;
}

void ShadowMap::Casters(const std::vector<DrawItem>& items, bool merged, const glm::mat4& light, GLuint program,
                        DrawCounts* counts) {
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "uLight"), 1, GL_FALSE, glm::value_ptr(light));
  Frustum box(light);
  for (const DrawItem& it : items) {
    if (!Casts(it, merged, box)) continue;
    long n = 1;
    if (it.instances) {
      shown_.clear();
      for (const Instance& in : *it.instances)
        if (box.Sees(MeshSphere(*it.mesh, in.model))) shown_.push_back(in);
      // The item as a whole can touch the box while none of its instances does; it is then neither
      // drawn nor counted.
      if (shown_.empty()) continue;
      DrawInstanced(*it.mesh, instances_, shown_);
      n = static_cast<long>(shown_.size());
    } else {
      SetLook(it.model, glm::vec3(1), 0, 1);
      glBindVertexArray(it.mesh->vao);
      glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    if (counts) {
      ++counts->shadowDraws;
      // Three indices make a triangle: a mesh of 36 indices with 5 instances shown adds 60.
      counts->shadowTriangles += it.mesh->count / 3 * n;
    }
  }
}

glm::mat4 ShadowMap::Draw(const std::vector<DrawItem>& items, const glm::vec3& sunDir, float extent,
                          const glm::vec3& focus, GLuint program, long stillVersion, DrawCounts* counts) {
  // Aimed at the world's origin and not at `focus`, so a texel index means the same place from
  // frame to frame while the sun stands still. Only the window cut out by `ortho` moves.
  glm::mat4 view = glm::lookAt(-sunDir * 60.0f, glm::vec3(0), {0, 1, 0});
  glm::vec4 f = view * glm::vec4(focus, 1);
  // Snapped to whole texels, so edges do not crawl as the camera moves, and
  // so the square is a whole-texel window of the still map.
  const int half = size_ / 2;
  // With size 2048 and extent 35 a texel is 35 / 1024, about 0.034; f.x = 10 then falls in texel
  // 292. Rounding down, also below zero, keeps all texels equally wide.
  const float texel = extent / static_cast<float>(half);
  int ix = static_cast<int>(std::floor(f.x / texel)), iy = static_cast<int>(std::floor(f.y / texel));
  bool keep = valid_ && version_ == stillVersion && extent_ == extent && sun_ == sunDir &&
              std::abs(ix - cx_) <= kMargin && std::abs(iy - cy_) <= kMargin && std::abs(f.z - cz_) < 20;
  // Bounds in texels around (x, y), `h` to each side. Depth is centred on `cz_`, the still map's,
  // not on this frame's f.z: both maps must share one depth scale, or copied depths could not be
  // compared with those drawn over them. `cz_` is read at each call, so it must be set first.
  auto ortho = [&](int x, int y, int h) {
    return glm::ortho(static_cast<float>(x - h) * texel, static_cast<float>(x + h) * texel,
                      static_cast<float>(y - h) * texel, static_cast<float>(y + h) * texel, -cz_ - 80.0f, -cz_ + 80.0f);
  };
  const int stillSide = size_ + 2 * kMargin;
  if (!keep) {
    valid_ = true;
    version_ = stillVersion;
    extent_ = extent;
    sun_ = sunDir;
    cx_ = ix;
    cy_ = iy;
    cz_ = f.z;
    ++redraws_;
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glViewport(0, 0, stillSide, stillSide);
    glClear(GL_DEPTH_BUFFER_BIT);
    Casters(items, true, ortho(cx_, cy_, half + kMargin) * view, program, counts);
    // The copy is out of date now, even if its place and the moving casters are unchanged.
    squareValid_ = false;
  }
  glm::mat4 light = ortho(ix, iy, half) * view;
  // Nothing moved in the square and it has not moved: it is right as it is
  // (a parked car, a paused game, a menu's turntable at rest).
  uint64_t moving = MovingCasters(items, light);
  // Nothing has touched GL on this path, while the others leave `fbo_` bound and the viewport
  // changed, so the caller has to set its own target either way.
  if (squareValid_ && squareX_ == ix && squareY_ == iy && moving_ == moving) return light;
  squareValid_ = true;
  squareX_ = ix;
  squareY_ = iy;
  moving_ = moving;
  ++copies_;
  // The square out of the still map, texel for texel, then what may move.
  int x0 = ix - cx_ + kMargin, y0 = iy - cy_ + kMargin;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // The copy covers the whole square, so no clear is needed. A depth blit takes only GL_NEAREST
  // and equal depth formats; Resize gives both maps 24 bits. `keep` holds x0 and y0 within 0 to 2
  // * kMargin, inside the still map.
  glBlitFramebuffer(x0, y0, x0 + size_, y0 + size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  Casters(items, false, light, program, counts);
  return light;
}

}  // namespace front
