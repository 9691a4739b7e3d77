// The sky: the bottom colour at and below the horizon, the top colour overhead.
in vec3 v_ray;

uniform vec3 u_top;
uniform vec3 u_bottom;

layout(location = 0) out vec4 o_color;

void main() {
  float up = clamp(normalize(v_ray).y, 0.0, 1.0);
  o_color = vec4(mix(u_bottom, u_top, sqrt(up)), 1.0);
}
