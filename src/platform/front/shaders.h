#pragma once
// Shader bodies without a version line: the desktop build puts
// "#version 330 core" in front, the phone build "#version 300 es" with a
// default precision. Nothing in them is outside what both accept.
#include <string>

namespace front {

enum class GlslTarget { Desktop330, Es300 };
std::string WithVersion(const char* body, GlslTarget t, bool fragment);

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLight;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  vUv = aUv;
  vLightPos = uLight * world;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform float uHasTex;
uniform vec2 uUvScale;
uniform vec3 uSunDir;
uniform vec3 uCamPos;
out vec4 fragColor;
// One comparing lookup: the sampler's linear filter softens the edge (2x2).
float shadowAt(vec4 lp, float bias) {
  vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return texture(uShadow, vec3(p.xy, p.z - bias));
}
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = uColor;
  if (uHasTex > 0.5) base *= texture(uTex, vUv * uUvScale);
  float ndl = max(dot(n, -uSunDir), 0.0);
  float sh = shadowAt(vLightPos, 0.0015 + 0.003 * (1.0 - ndl));
  vec3 light = vec3(0.42, 0.45, 0.5) + vec3(1.0, 0.96, 0.88) * ndl * 0.75 * sh;
  float fog = clamp((length(uCamPos - vWorld) - 120.0) / 300.0, 0.0, 1.0);
  vec3 c = base.rgb * light;
  fragColor = vec4(mix(c, vec3(0.72, 0.82, 0.92), fog), base.a);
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

}  // namespace front
