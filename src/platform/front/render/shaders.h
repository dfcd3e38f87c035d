#pragma once
// Shader bodies without a version line: the desktop build puts
// "#version 330 core" in front, the phone build "#version 300 es" with
// default precisions, then the variant's defines. Nothing in them is outside
// what both accept. The bodies are the files in shaders/, one constant each
// (lit_vertex.glsl is kLitVertex).
#include <string>

#include "platform/front/gl/flavour.h"
#include "platform/front/render/shader_sources.h"

namespace front {

std::string WithVersion(const char* body, GlslTarget t, bool fragment, const std::string& defines = "");
// A linked program of the two bodies for `t` in the current GL context; 0
// and `err` ("shader: ..." with the compiler's log) when it fails.
unsigned LinkProgram(const char* vs, const char* fs, std::string& err, GlslTarget t, const std::string& defines = "");

}  // namespace front
