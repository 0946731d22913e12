#pragma once

// Trigonometry (and exp2) that gives the same bits on every build. The C libraries we ship on
// (glibc natively, emscripten's musl on the web) round sin, cos, tan, atan2, asin and acos
// differently in the last bit, and a flock that turns by a different last bit plays a different
// level after a few seconds. These are built from +, -, *, /, sqrt and integer operations only,
// which IEEE 754 makes exact on every platform, so a seed plays the same everywhere.
//
// Accuracy: the work is done in double and rounded once to float, so results are the correctly
// rounded value or one ulp off it; against glibc's float functions the largest difference seen
// on the test sweeps is one ulp. Ranges and special values follow the C standard:
// - sin, cos, tan take any finite argument (large ones are reduced exactly against 2/pi);
//   infinities and NaN give NaN; sin(-0) and tan(-0) are -0.
// - asin and acos take [-1, 1]; outside it, or for NaN, they give NaN.
// - atan2 handles signed zeros and infinities as the C standard lists them.
// - exp2 overflows to infinity above 128 and goes to 0 below -150 through the subnormals.
//   glibc picks its exp2f by CPU (with or without fused multiply-add) at run time.
namespace dmath {

inline constexpr float kPi = 3.14159265358979323846f;

float sin(float x);
float cos(float x);
float tan(float x);
float atan(float x);
float atan2(float y, float x);
float asin(float x);
float acos(float x);
float exp2(float x);

}  // namespace dmath
