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
};
