/*
 * Turns shader bodies without a version line into linked GL programs. The target's header and the
 * caller's defines go in front of each body, both stages are compiled, then linked. Zero stands
 * for failure at each step, with the driver's log left in `err`, and each failing path deletes the
 * GL objects made before it.
 */
#include "platform/front/render/shaders.h"

#include "platform/front/gl/gl.h"

namespace front {

std::string WithVersion(const char* body, GlslTarget t, bool fragment, const std::string& defines) {
  // GLSL wants #version before anything but comments and white space, so the defines can only
  // follow this head.
  std::string head = t == GlslTarget::Desktop330 ? "#version 330 core\n" : "#version 300 es\n";
  // ES has no default float precision in fragment shaders; say it for both stages.
  if (t == GlslTarget::Es300)
    head += fragment ? "precision highp float;\nprecision highp int;\nprecision mediump sampler2D;\nprecision highp "
                       "sampler2DShadow;\n"
                     : "precision highp float;\nprecision highp int;\n";
  return head + defines + body;
}

namespace {

GLuint Compile(GLenum kind, const std::string& src, std::string& err) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, std::string& err, GlslTarget t, const std::string& defines) {
  GLuint v = Compile(GL_VERTEX_SHADER, WithVersion(vs, t, false, defines), err);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, WithVersion(fs, t, true, defines), err);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only flagged here; GL frees it with the program, so deleting the program
  // later is enough.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    err = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace front
