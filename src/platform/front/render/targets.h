#pragma once
// What the renderer draws into besides the window: the 3D view drawn smaller
// or filtered before it goes on the screen, its multisampled twin, and the
// pictures cameras with a `target` draw into.
#include "platform/front/gl/gl.h"

namespace front {

// A texture (and depth) the 3D view is drawn or resolved into.
struct ViewTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  // Made on first use; remade only when the size changes.
  void Size(int width, int height, bool withDepth);
  void Free();
};

struct MsaaTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  void Size(int width, int height, int n);
  void Free();
};

// A camera's picture, kPictureW x kPictureH.
struct PictureTarget {
  static constexpr int kPictureW = 480, kPictureH = 270;
  GLuint fbo = 0, color = 0, depth = 0;
  void Make();
  void Free();
};

}  // namespace front
