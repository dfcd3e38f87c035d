#pragma once
// Shader bodies without a version line: the desktop build puts
// "#version 330 core" in front, the phone build "#version 300 es" with
// default precisions, then the variant's defines. Nothing in them is outside
// what both accept.
#include <string>

namespace front {

enum class GlslTarget { Desktop330, Es300 };
std::string WithVersion(const char* body, GlslTarget t, bool fragment, const std::string& defines = "");
// A linked program of the two bodies for `t` in the current GL context; 0
// and `err` ("shader: ..." with the compiler's log) when it fails.
unsigned LinkProgram(const char* vs, const char* fs, std::string& err, GlslTarget t, const std::string& defines = "");

// Colours are worked in linear light and written back with a square root (a
// gamma of 2: a square and a root are cheap where each pixel costs, as on a
// software renderer). Scene colours and pictures are sRGB and squared on the
// way in.
//
// Variants: PER_PIXEL lights each pixel (a specular highlight that moves over
// flat faces); without it the sun, sky light and highlight are worked out per
// vertex, which a software renderer shades for two lookups and a few
// products. SHADOW_TAPS (1, 4 or 9) filtered comparing lookups soften the
// shadow's edge: each is already a 2x2 filter, so 4 taps give a 3x3-texel
// ramp and 9 a 4x4.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aAo;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLight;
uniform vec3 uSunDir;
uniform vec3 uEye;
uniform vec2 uUvScale;
uniform float uWorldUv;
out vec2 vUv;
out float vAo;
out vec3 vShadowPos;
out float vDepth;
#ifdef PER_PIXEL
out vec3 vNormal;
out vec3 vToEye;
#else
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform float uSpecular;
uniform float uShininess;
out vec3 vAmb;
out vec3 vSun;
out float vSpec;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(uModel) * aNormal);
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec4 lp = uLight * world;
  vShadowPos = lp.xyz / lp.w * 0.5 + 0.5;
  vShadowPos.z -= 0.0012 + 0.0025 * (1.0 - ndl);
  vUv = mix(aUv, world.xz, uWorldUv) * uUvScale;
  vAo = aAo;
  gl_Position = uViewProj * world;
  vDepth = gl_Position.w;
#ifdef PER_PIXEL
  vNormal = n;
  vToEye = uEye - world.xyz;
#else
  vec3 h = normalize(normalize(uEye - world.xyz) - uSunDir);
  vAmb = mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
  vSun = uSunColor * ndl;
  vSpec = ndl > 0.0 ? uSpecular * pow(max(dot(n, h), 0.0), uShininess) : 0.0;
#endif
}
)";

inline constexpr const char* kLitFragment = R"(
in vec2 vUv;
in float vAo;
in vec3 vShadowPos;
in float vDepth;
#ifdef PER_PIXEL
in vec3 vNormal;
in vec3 vToEye;
uniform vec3 uSunDir;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform float uSpecular;
uniform float uShininess;
#else
in vec3 vAmb;
in vec3 vSun;
in float vSpec;
#endif
uniform vec3 uSunColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform vec2 uShadowTexel;
uniform float uHasTex;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;

float Shadow(vec3 p) {
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS >= 9
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadow, p + vec3(vec2(x, y) * uShadowTexel, 0.0));
  return s / 9.0;
#elif SHADOW_TAPS >= 4
  vec2 d = uShadowTexel * 0.75;
  return 0.25 * (texture(uShadow, p + vec3(-d.x, -d.y, 0.0)) + texture(uShadow, p + vec3(d.x, -d.y, 0.0)) +
                 texture(uShadow, p + vec3(-d.x, d.y, 0.0)) + texture(uShadow, p + vec3(d.x, d.y, 0.0)));
#else
  return texture(uShadow, p);
#endif
}

void main() {
  // Baked occlusion multiplies the colour, as glTF has it.
  vec4 base = vec4(uColor.rgb * vAo, uColor.a);
  if (uHasTex > 0.5) {
    vec4 t = texture(uTex, vUv);
    base *= vec4(t.rgb * t.rgb, t.a);
  }
  float sh = Shadow(vShadowPos);
#ifdef PER_PIXEL
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 h = normalize(normalize(vToEye) - uSunDir);
  float spec = ndl > 0.0 ? uSpecular * pow(max(dot(n, h), 0.0), uShininess) : 0.0;
  vec3 amb = mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
  vec3 c = base.rgb * (amb + uSunColor * (ndl * sh)) + uSunColor * (spec * sh) + uEmissive;
#else
  vec3 c = base.rgb * (vAmb + vSun * sh) + uSunColor * (vSpec * sh) + uEmissive;
#endif
  // Fog from the view depth, which is exact to interpolate: a big floor's
  // far corners must not fog its near middle.
  float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(sqrt(mix(c, uFogColor, fog)), base.a);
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
// hand it over and each pixel only normalises and mixes. Colours are linear.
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
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGroundAmb;
out vec4 fragColor;
void main() {
  float up = vDir.y * inversesqrt(dot(vDir, vDir));
  vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up)) : mix(uHorizon, uGroundAmb, min(-up * 4.0, 1.0));
  fragColor = vec4(sqrt(c), 1.0);
}
)";

// A full-screen triangle showing a texture: the 3D view drawn smaller and
// scaled up to the window (the sampler's linear filter scaling), and the
// floor frame the benchmark measures against. Where there is no
// multisampling, POST_AA 1 softens stair steps with two bilinear taps a
// quarter texel either side (a tent over 3x3 texels of the smaller view,
// for the price of one more lookup); POST_AA 2 finds the strongest luma edge
// with four taps and blends along it.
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
uniform vec2 uTexel;
out vec4 fragColor;
#ifdef POST_AA
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#endif
void main() {
#if POST_AA == 1
  vec3 c = 0.5 * (texture(uView, vUv + vec2(0.25, 0.25) * uTexel).rgb + texture(uView, vUv - vec2(0.25, 0.25) * uTexel).rgb);
#else
  vec3 c = texture(uView, vUv).rgb;
#endif
#if POST_AA == 2
  float nw = Luma(texture(uView, vUv + vec2(-0.5, -0.5) * uTexel).rgb);
  float ne = Luma(texture(uView, vUv + vec2(0.5, -0.5) * uTexel).rgb);
  float sw = Luma(texture(uView, vUv + vec2(-0.5, 0.5) * uTexel).rgb);
  float se = Luma(texture(uView, vUv + vec2(0.5, 0.5) * uTexel).rgb);
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float len = max(abs(dir.x), abs(dir.y));
  if (len > 0.04) {
    dir = clamp(dir / len, -1.0, 1.0) * uTexel;
    c = 0.5 * (texture(uView, vUv + dir * 0.35).rgb + texture(uView, vUv - dir * 0.35).rgb);
  }
#endif
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace front
