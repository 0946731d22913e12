#pragma once
#include <string_view>

// Ease curves of the tween service: each maps a fraction of time in [0, 1] to a fraction of the
// way, 0 at 0 and exactly 1 at 1 (the Back curves overshoot in between).
//
// `Unset` is what an authored selector holds when nobody chose a curve; it means the tween
// service's default, OutQuad.
enum class Ease {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to [0, 1].
float evaluateEase(Ease ease, float t);

// The enumerator's name ("OutQuad"), for authored data and messages.
const char* easeName(Ease ease);
// Reads a name written by easeName; false (and `out` unchanged) for an unknown name.
bool parseEase(std::string_view name, Ease& out);
