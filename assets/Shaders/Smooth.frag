// Smooths stair-stepped edges after the frame is drawn. Where the four diagonal
// neighbours differ enough in brightness there is an edge: it runs across the
// steepest change, and the pixel takes the average of a few samples along it. A
// wide average that would bring in a brightness from outside the neighbourhood
// (a thin line, a corner) gives way to the narrow one.
uniform sampler2D u_frame;
uniform vec2 u_texel;  // one pixel in texture coordinates

in vec2 v_uv;

layout(location = 0) out vec4 o_color;

float Luma(vec3 c) {
  return dot(c, vec3(0.299, 0.587, 0.114));
}

vec3 At(vec2 offset) {
  return texture(u_frame, v_uv + offset * u_texel).rgb;
}

// A whole pixel away: read as it is, which costs a quarter of a filtered read.
vec3 Pixel(ivec2 offset) {
  ivec2 last = textureSize(u_frame, 0) - 1;
  return texelFetch(u_frame, clamp(ivec2(gl_FragCoord.xy) + offset, ivec2(0), last), 0).rgb;
}

void main() {
  vec3 centre = Pixel(ivec2(0));
  float lc = Luma(centre);
  float nw = Luma(Pixel(ivec2(-1, 1)));
  float ne = Luma(Pixel(ivec2(1, 1)));
  float sw = Luma(Pixel(ivec2(-1, -1)));
  float se = Luma(Pixel(ivec2(1, -1)));
  float lo = min(lc, min(min(nw, ne), min(sw, se)));
  float hi = max(lc, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.05, hi * 0.12)) {
    o_color = vec4(centre, 1.0);
    return;
  }
  vec2 along = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float damp = max((nw + ne + sw + se) * 0.03, 0.008);
  along *= 1.0 / (min(abs(along.x), abs(along.y)) + damp);
  along = clamp(along, vec2(-6.0), vec2(6.0));
  vec3 narrow = 0.5 * (At(along * (-1.0 / 6.0)) + At(along * (1.0 / 6.0)));
  vec3 wide = 0.5 * narrow + 0.25 * (At(along * -0.5) + At(along * 0.5));
  float lw = Luma(wide);
  o_color = vec4(lw < lo || lw > hi ? narrow : wide, 1.0);
}
