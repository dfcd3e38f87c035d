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
