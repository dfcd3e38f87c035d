#pragma once
// Shader bodies without a version line: the desktop build puts
// "#version 330 core" in front, the phone build "#version 300 es" with a
// default precision. Nothing in them is outside what both accept.
#include <string>

namespace front {

enum class GlslTarget { Desktop330, Es300 };
std::string WithVersion(const char* body, GlslTarget t, bool fragment);

// Everything but the texture and the shadow lookup is worked out per vertex:
// the sun's light (faces are flat, round shapes fine-grained), the light-space
// position (the sun's projection is orthographic) and the fog by view depth
// are affine across a triangle, so interpolating them is exact or close, and a
// software renderer shades each pixel with two lookups and a few products.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLight;
uniform vec3 uSunDir;
uniform vec2 uUvScale;
out vec2 vUv;
out vec3 vShadowPos;
out vec3 vSun;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(uModel) * aNormal);
  float ndl = max(dot(n, -uSunDir), 0.0);
  vSun = vec3(1.0, 0.96, 0.88) * (ndl * 0.75);
  vec4 lp = uLight * world;
  vShadowPos = lp.xyz / lp.w * 0.5 + 0.5;
  vShadowPos.z -= 0.0015 + 0.003 * (1.0 - ndl);
  vUv = aUv * uUvScale;
  gl_Position = uViewProj * world;
  vFog = clamp((gl_Position.w - 120.0) / 300.0, 0.0, 1.0);
}
)";

inline constexpr const char* kLitFragment = R"(
in vec2 vUv;
in vec3 vShadowPos;
in vec3 vSun;
in float vFog;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform float uHasTex;
out vec4 fragColor;
void main() {
  vec4 base = uColor;
  if (uHasTex > 0.5) base *= texture(uTex, vUv);
  vec3 p = vShadowPos;
  // One comparing lookup: the sampler's linear filter softens the edge (2x2).
  float sh = (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) ? 1.0 : texture(uShadow, p);
  vec3 c = base.rgb * (vec3(0.42, 0.45, 0.5) + vSun * sh);
  fragColor = vec4(mix(c, vec3(0.72, 0.82, 0.92), vFog), base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLight;
void main() { gl_Position = uLight * uModel * vec4(aPos, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: a full-screen triangle at the far plane. The view direction of a
// pixel, before normalising, is linear across the screen, so the vertices
// hand it over and each pixel only normalises and mixes.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz - far.w * uEye;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
out vec4 fragColor;
void main() {
  float up = vDir.y * inversesqrt(dot(vDir, vDir));
  vec3 horizon = vec3(0.78, 0.86, 0.95), zenith = vec3(0.26, 0.5, 0.86);
  vec3 c = up >= 0.0 ? mix(horizon, zenith, sqrt(up)) : mix(horizon, vec3(0.45, 0.5, 0.45), min(-up * 4.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

// The 3D view drawn smaller, scaled up to the window: one full-screen
// triangle, the sampler's linear filter doing the scaling.
inline constexpr const char* kUpscaleVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(
in vec2 vUv;
uniform sampler2D uView;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uView, vUv).rgb, 1.0); }
)";

}  // namespace front
