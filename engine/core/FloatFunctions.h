#pragma once

// The float functions of the game and engine, the same bits on every build. The C
// libraries of the desktop and the browser round some results of sinf, powf and the
// rest differently, and a body integrated with the one or the other ends a step a bit
// apart: enough for a swallow to come out the other way later in the run. These are
// evaluated in double with basic operations only (exactly rounded everywhere) and
// rounded once to float, so they are within a hair over half an ulp of the true value
// and agree with each other wherever they run. The C library's float names are routed
// here too (see StandardMathNames.cpp), so Bullet, glm and the easing curves use them.
//
// sqrt, fmod, floor and the like are exact in every C library and stay standard.
namespace eng {

float Sin(float x);
float Cos(float x);
void SinCos(float x, float& sine, float& cosine);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Pow(float x, float y);

}  // namespace eng
