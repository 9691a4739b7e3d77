// Overlay elements, on the screen or standing in the world: textured, tinted
// triangles that melt into the horizon far away as the scene around them does.
uniform mat4 u_toClip;
uniform vec3 u_eye;
uniform vec2 u_fogRange;  // start, end; no fog when the end is not past the start

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;

out vec2 v_uv;
out vec4 v_color;
out float v_fog;

void main() {
  v_uv = a_uv;
  v_color = a_color;
  float span = u_fogRange.y - u_fogRange.x;
  float far = span > 0.0 ? clamp((distance(u_eye, a_position) - u_fogRange.x) / span, 0.0, 1.0) : 0.0;
  v_fog = far * far;
  gl_Position = u_toClip * vec4(a_position, 1.0);
}
