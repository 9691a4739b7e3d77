// Shared vertex stage of every toon material. An instance is a model matrix and
// the index of its material in the frame's table, so objects of different
// materials that share a mesh and a texture are drawn in one call. Everything that
// varies slowly over a surface (fog, rim strength) is worked out here, and the
// material is handed on flat, so the fragment stage stays short.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_material;  // index, -, -, -

uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform vec3 u_lightDir;  // towards the sun
uniform vec3 u_cameraPos;
uniform vec2 u_distanceFog;  // start, end
uniform float u_time;

#if !defined(FLAT) || defined(SPECULAR)
out vec3 v_normal;
#endif
#ifdef FLAT
out vec2 v_light;  // how far into the lit band, the lit band's fall-off
#endif
out vec2 v_uv;
out vec2 v_fog;  // how clear of the height fog, how far into the distance fog
#ifdef RECEIVE_SHADOWS
out vec3 v_shadowCoord;
#endif
#ifdef RIM
out float v_rim;
#endif
#if defined(SPECULAR) || defined(PIT)
out vec3 v_worldPos;
#endif
flat out vec4 v_main;      // rgb, alpha
flat out vec4 v_shade;     // rgb, rim amount
flat out vec4 v_rimColor;  // rgb, specular smoothness
flat out vec4 v_fogColor;  // rgb, glossiness
#ifdef SPECULAR
flat out vec3 v_specColor;
#endif
#ifdef PIT
flat out vec2 v_pitBand;  // the material's fog band: fully dark, opening
#endif

void main() {
  MaterialData mat = u_materials[int(i_material.x)];
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
#ifdef SWAY
  // Foliage sways with its height above the object's base; the phase comes from
  // the object's place so neighbours do not move in step.
  float lift = max(a_position.y + 0.5, 0.0);
  float phase = u_time * 1.7 + i_model3.x * 0.37 + i_model3.z * 0.21;
  world.xz += vec2(sin(phase), cos(phase * 0.8)) * 0.04 * lift;
#endif
  // Scales are near uniform on almost everything drawn; the inverse transpose is
  // not worth its cost per vertex.
  vec3 normal = normalize(mat3(model) * a_normal);
#if !defined(FLAT) || defined(SPECULAR)
  v_normal = normal;
#endif
#ifdef FLAT
  // A flat surface's light is the same all over each face, so it is worked out once
  // a corner instead of once a pixel.
  float ndl = dot(normal, u_lightDir);
  v_light = vec2(smoothstep(0.0, 0.08, ndl), 0.84 + 0.16 * clamp(ndl, 0.0, 1.0));
#endif
  v_uv = a_uv * mat.texST.xy + mat.texST.zw;
  // Below the road everything sinks into the dark of the pit; materials with a fog
  // band of their own choose its colour and depth.
  float fogSpan = mat.fog.z - mat.fog.y;
  float clear = fogSpan > 0.001 ? clamp((world.y - mat.fog.y) / fogSpan, 0.0, 1.0) : 1.0;
  float far = clamp((distance(u_cameraPos, world.xyz) - u_distanceFog.x) /
                        (u_distanceFog.y - u_distanceFog.x), 0.0, 1.0) * mat.fog.w;
  v_fog = vec2(clear, far * far);
#ifdef RECEIVE_SHADOWS
  // The sun's projection is orthographic, so the map's coordinates vary linearly over
  // a face and need no division per pixel.
  v_shadowCoord = (u_lightViewProj * world).xyz * 0.5 + 0.5;
#endif
#ifdef RIM
  // The rim is lit on the edge facing the sun.
  float edge = 1.0 - max(dot(normalize(u_cameraPos - world.xyz), normal), 0.0);
  v_rim = edge * pow(max(dot(normal, u_lightDir) + mat.rim.z, 0.0), max(mat.rim.y, 0.01));
#endif
#if defined(SPECULAR) || defined(PIT)
  v_worldPos = world.xyz;
#endif
  v_main = mat.mainColor;
  v_shade = vec4(mat.shadowColor.rgb, mat.rim.x);
  v_rimColor = vec4(mat.rimColor.rgb, mat.fog.x);
  v_fogColor = vec4(mat.fogColor.rgb, mat.rim.w);
#ifdef SPECULAR
  v_specColor = mat.specColor.rgb;
#endif
#ifdef PIT
  v_pitBand = mat.fog.yz;
#endif
  gl_Position = u_viewProj * world;
}
