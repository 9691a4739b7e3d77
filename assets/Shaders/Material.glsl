// The frame's materials, shared by the vertex and fragment stages of every toon
// program; each instance names its material by index.
struct MaterialData {
  vec4 mainColor;
  vec4 shadowColor;
  vec4 rimColor;
  vec4 specColor;
  vec4 fogColor;
  vec4 rim;    // amount, power, angle, glossiness
  vec4 fog;    // specular smoothness, fog min height, fog max height, distance fog share
  vec4 texST;  // tiling xy, offset zw
};
layout(std140) uniform Materials {
  MaterialData u_materials[MAX_MATERIALS];
};
