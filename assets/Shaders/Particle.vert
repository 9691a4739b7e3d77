// Camera-facing quads, one instance per particle: centre and size, colour.
layout(location = 0) in vec2 a_corner;
layout(location = 3) in vec4 i_centerSize;
layout(location = 4) in vec4 i_color;

uniform mat4 u_viewProj;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;

out vec2 v_corner;
out vec4 v_color;

void main() {
  vec3 world = i_centerSize.xyz + (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * i_centerSize.w;
  v_corner = a_corner;
  v_color = i_color;
  gl_Position = u_viewProj * vec4(world, 1.0);
}
