// Shared fragment stage of every toon material: two bands between the material's
// main and shadow colours from the sun, a rim on the sunward edge, an optional
// specular band, shadow-map shadows on receivers, then the fogs. Colours are the
// authored sRGB values: the bands choose between them rather than computing
// physical light, so no conversion is needed.
#if !defined(FLAT) || defined(SPECULAR)
in vec3 v_normal;
#endif
#ifdef FLAT
in vec2 v_light;
#endif
in vec2 v_uv;
in vec2 v_fog;
#ifdef RECEIVE_SHADOWS
in vec3 v_shadowCoord;
#endif
#ifdef RIM
in float v_rim;
#endif
#if defined(SPECULAR) || defined(PIT)
in vec3 v_worldPos;
#endif
flat in vec4 v_main;
flat in vec4 v_shade;
flat in vec4 v_rimColor;
flat in vec4 v_fogColor;
#ifdef SPECULAR
flat in vec3 v_specColor;
#endif
#ifdef PIT
flat in vec2 v_pitBand;
#endif

uniform sampler2D u_mainTex;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowsOn;
uniform vec3 u_lightDir;
uniform vec3 u_cameraPos;
uniform vec3 u_horizon;

layout(location = 0) out vec4 o_color;

void main() {
#ifdef PIT
  // The pit's walls fall from the rim colour at the opening (the top of the
  // material's fog band) into the dark at its bottom, with a thin light lip, so the
  // depth reads and what drops in is seen dropping.
  float below = v_pitBand.y - v_worldPos.y;
  float fade = max(v_pitBand.y - v_pitBand.x, 0.01);
  vec3 wall = mix(v_rimColor.rgb * 1.3, v_main.rgb * 0.6, smoothstep(0.0, fade, below));
  float lip = 1.0 - smoothstep(0.04, 0.1, below);
  o_color = vec4(mix(wall, v_rimColor.rgb * 2.2, lip), 1.0);
#else
  vec3 albedo = v_main.rgb;
  vec3 shade = v_shade.rgb;
#ifdef MAIN_TEX
  vec3 tex = texture(u_mainTex, v_uv).rgb;
  albedo *= tex;
  shade *= tex;
#endif
#if !defined(FLAT) || defined(SPECULAR)
  vec3 n = normalize(v_normal);
#endif
#ifdef FLAT
  float light = v_light.x;
  float falloff = v_light.y;
#else
  float ndl = dot(n, u_lightDir);
  float light = smoothstep(0.0, 0.08, ndl);
  // Inside the lit band a gentle fall-off keeps the faces of a box apart.
  float falloff = 0.84 + 0.16 * clamp(ndl, 0.0, 1.0);
#endif
#ifdef RECEIVE_SHADOWS
  if (u_shadowsOn > 0.5) {
    vec3 p = v_shadowCoord;
    if (all(greaterThan(p, vec3(0.0))) && all(lessThan(p, vec3(1.0))))
      light *= mix(0.45, 1.0, texture(u_shadowMap, p));
  }
#endif
  vec3 color = mix(shade, albedo * falloff, light);
#ifdef RIM
  color = mix(color, v_rimColor.rgb, smoothstep(v_shade.a - 0.02, v_shade.a + 0.02, v_rim) * 0.5);
#endif
#ifdef SPECULAR
  vec3 halfway = normalize(u_lightDir + normalize(u_cameraPos - v_worldPos));
  float spec = pow(max(dot(n, halfway), 0.0), 24.0 * max(v_fogColor.a, 0.05));
  spec = smoothstep(0.5 - v_rimColor.a * 0.5, 0.5 + v_rimColor.a * 0.5, spec * light);
  color += v_specColor * spec * 0.4;
#endif
  color = mix(v_fogColor.rgb, color, v_fog.x);
  o_color = vec4(mix(color, u_horizon, v_fog.y), v_main.a);
#endif
}
