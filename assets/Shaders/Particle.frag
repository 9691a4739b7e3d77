in vec2 v_corner;
in vec4 v_color;

layout(location = 0) out vec4 o_color;

void main() {
  float r = length(v_corner) * 2.0;
  float alpha = v_color.a * (1.0 - smoothstep(0.8, 1.0, r));
  if (alpha <= 0.01) discard;
  o_color = vec4(v_color.rgb, alpha);
}
