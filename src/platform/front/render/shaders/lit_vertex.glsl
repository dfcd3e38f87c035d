// The lit surfaces. Colours are worked in linear light and written back with
// a square root (a gamma of 2: a square and a root are cheap where each pixel
// costs, as on a software renderer). Scene colours and pictures are sRGB and
// squared on the way in.
//
// Variants: PER_PIXEL lights each pixel (a specular highlight that moves over
// flat faces); without it the sun, sky light and highlight are worked out per
// vertex, which a software renderer shades for two lookups and a few
// products. SHADOW_TAPS (1, 4 or 9) filtered comparing lookups soften the
// shadow's edge: each is already a 2x2 filter, so 4 taps give a 3x3-texel
// ramp and 9 a 4x4. TEXTURED reads the item's picture and SHADOWED the sun's
// map: a software renderer pays for each lookup, and for each value handed
// to the pixels, at every pixel, so items without a picture or wholly outside
// the sun's square draw without them.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aAo;
// The thing's colour (linear), highlight (strength, shininess) and pose: one
// value for a whole draw, per vertex in merged scenery, or per instance.
layout(location = 4) in vec3 aTint;
layout(location = 5) in vec2 aSpecular;
layout(location = 6) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uEye;
#ifdef TEXTURED
uniform vec2 uUvScale;
uniform float uWorldUv;
out vec2 vUv;
#endif
#ifdef SHADOWED
uniform mat4 uLight;
out vec3 vShadowPos;
#endif
#ifdef PER_PIXEL
out float vAo;
out float vDepth;
out vec3 vNormal;
out vec3 vToEye;
out vec3 vTint;
out vec2 vSpecular;
#else
uniform vec3 uSunColor;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
uniform vec2 uFog;
out vec3 vAmb;  // with the sun's light too when nothing can shadow it
#ifdef SHADOWED
out vec3 vSun;
#endif
out float vSpec;
out float vFog;
#endif
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(aModel) * aNormal);
  float ndl = max(dot(n, -uSunDir), 0.0);
#ifdef SHADOWED
  vec4 lp = uLight * world;
  vShadowPos = lp.xyz / lp.w * 0.5 + 0.5;
  vShadowPos.z -= 0.0012 + 0.0025 * (1.0 - ndl);
#endif
#ifdef TEXTURED
  // uWorldUv 0: the mesh's own coordinates; 1: metres over the ground; 2:
  // metres along each face, across a side and up it (a box's top as the ground).
  vec2 uv = uWorldUv < 0.5 ? aUv : world.xz;
  if (uWorldUv > 1.5 && abs(n.y) < 0.7) uv = vec2(dot(world.xz, normalize(vec2(-n.z, n.x))), world.y);
  vUv = uv * uUvScale;
#endif
  gl_Position = uViewProj * world;
#ifdef PER_PIXEL
  vAo = aAo;
  vDepth = gl_Position.w;
  vNormal = n;
  vToEye = uEye - world.xyz;
  vTint = aTint;
  vSpecular = aSpecular;
#else
  // The colour and the baked occlusion multiply the light that reaches the
  // surface, not the highlight. The fog's share is linear in the view depth,
  // so it is exact to interpolate; it is clamped per pixel. Each value handed
  // to the pixels costs a software renderer at every one of them.
  vec3 h = normalize(normalize(uEye - world.xyz) - uSunDir);
  vAmb = aTint * aAo * mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
#ifdef SHADOWED
  vSun = aTint * aAo * uSunColor * ndl;
#else
  vAmb += aTint * aAo * uSunColor * ndl;
#endif
  vFog = (gl_Position.w - uFog.x) / (uFog.y - uFog.x);
  vSpec = ndl > 0.0 ? aSpecular.x * pow(max(dot(n, h), 0.0), aSpecular.y) : 0.0;
#endif
}
