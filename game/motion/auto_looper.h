#pragma once
#include "platform/animation/ease.h"
#include "platform/core/component.h"

// Slides its node back and forth along local x for ever, between where it starts and ToMoveX.
class AutoLooper : public Component {
public:
    COMPONENT_CLONE(AutoLooper)

    // An absolute local x, not an offset.
    float ToMoveX = 200;
    // Seconds per half cycle.
    float Duration = 2;
    // Unset means the tween service's default.
    ::Ease Ease = ::Ease::Unset;

    void onBegin() override;
};
