#pragma once
#include <string>
#include "platform/core/component.h"
#include "platform/math/color.h"

// A particle effect the renderer plays while its node is active.
class ParticleEffect : public Component {
public:
    COMPONENT_CLONE(ParticleEffect)
    ColorRGBA startColor{1, 1, 1, 1};
    float duration = 1.0f;
    std::string look = "puff";
    // Game time at which the current play began; below 0 it began when the renderer first saw
    // the effect live. Set it to play an effect again that is already showing.
    double playFrom = -1;
};
