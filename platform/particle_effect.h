#pragma once
#include <string>
#include "platform/color.h"
#include "platform/component.h"

// A particle effect the renderer plays while its node is active.
class ParticleEffect : public Component {
public:
    COMPONENT_CLONE(ParticleEffect)
    ColorRGBA startColor{1, 1, 1, 1};
    float duration = 1.0f;
    std::string look = "puff";
};
