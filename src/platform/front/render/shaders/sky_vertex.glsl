// The sky: a full-screen triangle at the far plane. The view direction of a
// pixel, before normalising, is linear across the screen, so the vertices
// hand it over and each pixel only normalises and mixes. Colours are linear.
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz - far.w * uEye;
  gl_Position = vec4(p, 1.0, 1.0);
}
