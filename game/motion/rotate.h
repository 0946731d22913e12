#pragma once
#include "platform/core/component.h"
#include "platform/math/math_types.h"

// Spins its node about its own axes at a constant rate: eulerAngles × speed degrees per second.
class Rotate : public Component {
public:
    COMPONENT_CLONE(Rotate)

    float speed = 0;
    Vec3 eulerAngles{0, 0, 0};

    void tick() override;
};
