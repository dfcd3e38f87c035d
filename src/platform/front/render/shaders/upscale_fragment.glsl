// A full-screen triangle showing a texture: the 3D view drawn smaller and
// scaled up to the window (the sampler's linear filter scaling), and the
// floor frame the benchmark measures against. Where there is no
// multisampling, POST_AA 1 softens stair steps with two bilinear taps a
// quarter texel either side (a tent over 3x3 texels of the smaller view,
// for the price of one more lookup); POST_AA 2 finds the strongest luma edge
// with four taps and blends along it.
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
