#include "platform/front/shaders.h"

namespace front {

std::string WithVersion(const char* body, GlslTarget t, bool fragment, const std::string& defines) {
  std::string head = t == GlslTarget::Desktop330 ? "#version 330 core\n" : "#version 300 es\n";
  // ES has no default float precision in fragment shaders; say it for both stages.
  if (t == GlslTarget::Es300)
    head += fragment ? "precision highp float;\nprecision highp int;\nprecision mediump sampler2D;\nprecision highp sampler2DShadow;\n"
                     : "precision highp float;\nprecision highp int;\n";
  return head + defines + body;
}

}  // namespace front
