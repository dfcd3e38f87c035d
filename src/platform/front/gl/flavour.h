#pragma once
// Which GL the window's context is and what it can do, asked once when the
// context is made (gl/context.cpp); the renderer and the window read it here.
#include <string>
#include <string_view>

namespace front {

enum class GlslTarget { Desktop330, Es300 };

// What the live context can do.
struct GlCaps {
  int maxSamples = 0;        // GL_MAX_SAMPLES: the most a multisampled target may ask for
  bool software = false;     // drawn on the CPU (SoftwareRenderer): every pixel shaded costs CPU time
  bool takesGlslEs = false;  // compiles GLSL ES 3.00 (an ES context, or desktop GL with ARB_ES3_compatibility)
};

struct GlFlavour {
  bool es = false;
  std::string version;  // what the driver says it is (GL_VERSION), once made
  GlCaps caps;          // once made
  GlslTarget glsl() const { return es ? GlslTarget::Es300 : GlslTarget::Desktop330; }
  // The version line ImGui's GL backend puts on its shaders.
  const char* imguiGlsl() const { return es ? "#version 300 es" : "#version 330 core"; }
  const char* name() const { return es ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }
};

// The flavour of the context the window made (desktop before one is made).
const GlFlavour& LiveGl();

// Asks the current context what it can do.
GlCaps ReadCaps();

// Whether a renderer's name (GL_RENDERER, or under WebGL the browser's
// unmasked one) is one that draws on the CPU: Mesa's llvmpipe, softpipe and
// swrast, SwiftShader (what a browser without a usable GPU draws WebGL with,
// named through ANGLE) and Windows' WARP.
bool SoftwareRenderer(std::string_view renderer);

}  // namespace front
