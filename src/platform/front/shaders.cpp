#include "platform/front/shaders.h"

namespace front {

std::string WithVersion(const char* body, GlslTarget t, bool fragment) {
  if (t == GlslTarget::Desktop330) return std::string("#version 330 core\n") + body;
  return std::string("#version 300 es\n") + (fragment ? "precision highp float;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n" : "") + body;
}

}  // namespace front
