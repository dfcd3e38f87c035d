#pragma once
// The GL entry points, in the flavour the platform has: libepoxy's loader on
// the desktop (OpenGL 3.3 core or OpenGL ES 3.0), the browser's WebGL 2 (which
// is OpenGL ES 3.0) through emscripten's own headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include <cstring>
#else
#include <epoxy/gl.h>
#endif

namespace front {

// True for desktop OpenGL, false for OpenGL ES (and WebGL).
inline bool GlIsDesktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// Whether the live context offers the named extension.
inline bool GlHasExtension(const char* name) {
#ifdef __EMSCRIPTEN__
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i)
    if (const auto* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0)
      return true;
  return false;
#else
  return epoxy_has_gl_extension(name);
#endif
}

}  // namespace front
