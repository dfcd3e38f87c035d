// The sun's shadow map: depth only.
layout(location = 0) in vec3 aPos;
layout(location = 6) in mat4 aModel;  // one value a draw, or per instance
uniform mat4 uLight;
void main() { gl_Position = uLight * aModel * vec4(aPos, 1.0); }
