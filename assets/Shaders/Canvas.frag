uniform sampler2D u_texture;
uniform vec3 u_horizon;

in vec2 v_uv;
in vec4 v_color;
in float v_fog;

layout(location = 0) out vec4 o_color;

void main() {
  vec4 c = texture(u_texture, v_uv) * v_color;
  o_color = vec4(mix(c.rgb, u_horizon, v_fog), c.a);
}
