#pragma once
// The sun's shadow map. Scenery merged into still batches is drawn into a
// larger map of its own only when the camera's square leaves it, the sun
// turns or the batches change; the square is copied out of it and what may
// move drawn on top only when the square or one of those casters moved. On a
// software renderer the casters' vertices were a fifth of the frame.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/front/gl/gl.h"
#include "platform/front/render/pass.h"
#include "platform/front/render/render_items.h"

namespace front {

class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();  // needs the GL context
  // `size` texels a side; false with a reason when the driver cannot.
  bool Resize(int size, std::string& err);
  // Draws `items`' casters for a sun along `sunDir`, over the square of
  // half-side `extent` around `focus`, with `program` (uLight, uModel);
  // `stillVersion` changes whenever the merged batches do. The light's view-projection.
  glm::mat4 Draw(const std::vector<DrawItem>& items, const glm::vec3& sunDir, float extent, const glm::vec3& focus,
                 GLuint program, long stillVersion, DrawCounts* counts = nullptr);
  GLuint texture() const { return tex_; }
  GLuint framebuffer() const { return fbo_; }
  int size() const { return size_; }
  // Texels the still map reaches past the square on each side.
  static constexpr int kMargin = 96;
  // Times the still map was drawn, and the square copied out of it.
  size_t redraws() const { return redraws_; }
  size_t copies() const { return copies_; }

 private:
  void Casters(const std::vector<DrawItem>& items, bool merged, const glm::mat4& light, GLuint program,
               DrawCounts* counts);
  static bool Casts(const DrawItem& it, bool merged, const Frustum& box);
  // What the moving casters in the square are and where: when it is as last
  // frame's over the same square, the map is already right.
  static uint64_t MovingCasters(const std::vector<DrawItem>& items, const glm::mat4& light);
  GLuint fbo_ = 0, tex_ = 0, stillFbo_ = 0, stillDepth_ = 0;
  GLuint instances_ = 0;         // instanced casters' instances
  std::vector<Instance> shown_;  // those in the square
  int size_ = 0;
  bool valid_ = false;
  int cx_ = 0, cy_ = 0;  // the still map's centre, in texels of the sun's view
  float cz_ = 0, extent_ = 0;
  glm::vec3 sun_{0};
  long version_ = -1;
  size_t redraws_ = 0, copies_ = 0;
  bool squareValid_ = false;  // the square holds the still map's texels at (squareX_, squareY_) and moving_
  int squareX_ = 0, squareY_ = 0;
  uint64_t moving_ = 0;
};

}  // namespace front
