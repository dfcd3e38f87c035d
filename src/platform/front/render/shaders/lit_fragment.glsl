#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef SHADOWED
in vec3 vShadowPos;
uniform highp sampler2DShadow uShadow;
uniform vec2 uShadowTexel;
#endif
#ifdef PER_PIXEL
in float vAo;
in float vDepth;
in vec3 vNormal;
in vec3 vToEye;
in vec3 vTint;
in vec2 vSpecular;
uniform vec3 uSunDir;
uniform vec3 uSkyAmb;
uniform vec3 uGroundAmb;
#else
in vec3 vAmb;  // occlusion and colour included, and the sun when unshadowed
#ifdef SHADOWED
in vec3 vSun;
#endif
in float vSpec;
in float vFog;
#endif
uniform vec3 uSunColor;
uniform vec4 uColor;  // the see-through ones' alpha; the colour comes with the vertices (aTint)
uniform vec3 uEmissive;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;

#ifdef SHADOWED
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
#endif

void main() {
  // Baked occlusion multiplies the colour, as glTF has it.
#ifdef PER_PIXEL
  vec4 base = vec4(uColor.rgb * vAo, uColor.a);
#else
  vec4 base = uColor;
#endif
#ifdef TEXTURED
  vec4 t = texture(uTex, vUv);
  base *= vec4(t.rgb * t.rgb, t.a);
#endif
#ifdef SHADOWED
  float sh = Shadow(vShadowPos);
#else
  const float sh = 1.0;
#endif
#ifdef PER_PIXEL
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 h = normalize(normalize(vToEye) - uSunDir);
  float spec = ndl > 0.0 ? vSpecular.x * pow(max(dot(n, h), 0.0), vSpecular.y) : 0.0;
  vec3 amb = mix(uGroundAmb, uSkyAmb, n.y * 0.5 + 0.5);
  vec3 c = base.rgb * vTint * (amb + uSunColor * (ndl * sh)) + uSunColor * (spec * sh) + uEmissive;
#elif defined(SHADOWED)
  vec3 c = base.rgb * (vAmb + vSun * sh) + uSunColor * (vSpec * sh) + uEmissive;
#else
  vec3 c = base.rgb * vAmb + uSunColor * vSpec + uEmissive;
#endif
  // Fog from the view depth, which is exact to interpolate: a big floor's
  // far corners must not fog its near middle.
#ifdef PER_PIXEL
  float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
#else
  float fog = clamp(vFog, 0.0, 1.0);
#endif
  fragColor = vec4(sqrt(mix(c, uFogColor, fog)), base.a);
}
