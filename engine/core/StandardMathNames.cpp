// The C library's float functions, answered by the engine's own. Defined in the
// program, these names stand in for the C library's wherever the game's libraries call
// them: Bullet's integration and contact code (Debian's shared library on the desktop,
// a static one in the browser), glm's rotations and projections and the easing curves.
// Left to the two C libraries, the desktop and the browser round some of their results
// apart, and the same recording played on each ends differently.
//
// This file includes no C library header, whose declarations of these names differ
// between the two (one says they throw nothing, the other says nothing).
#include "engine/core/FloatFunctions.h"

extern "C" {

float sinf(float x) {
  return eng::Sin(x);
}
float cosf(float x) {
  return eng::Cos(x);
}
// Compilers merge a sinf and a cosf of one angle into this.
void sincosf(float x, float* sine, float* cosine) {
  eng::SinCos(x, *sine, *cosine);
}
float tanf(float x) {
  return eng::Tan(x);
}
float asinf(float x) {
  return eng::Asin(x);
}
float acosf(float x) {
  return eng::Acos(x);
}
float atanf(float x) {
  return eng::Atan(x);
}
float atan2f(float y, float x) {
  return eng::Atan2(y, x);
}
float expf(float x) {
  return eng::Exp(x);
}
// A compiler may turn powf(2, x) into this.
float exp2f(float x) {
  return eng::Exp2(x);
}
float logf(float x) {
  return eng::Log(x);
}
float log2f(float x) {
  return eng::Log2(x);
}
float powf(float x, float y) {
  return eng::Pow(x, y);
}

}  // extern "C"
