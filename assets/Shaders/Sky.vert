// One triangle over the whole screen at the far plane; the view ray of each
// corner is carried to the fragment stage.
uniform mat4 u_inverseViewProj;

out vec3 v_ray;

void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = u_inverseViewProj * vec4(corner, 1.0, 1.0);
  vec4 nearPoint = u_inverseViewProj * vec4(corner, -1.0, 1.0);
  v_ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(corner, 1.0, 1.0);
}
