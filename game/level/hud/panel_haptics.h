#pragma once
#include "platform/core/component.h"
#include "platform/input/haptics_service.h"

// A long vibration each time its panel shows (the win and the lose panel).
class PanelHaptics : public Component {
public:
    COMPONENT_CLONE(PanelHaptics)
    void onActivate() override;
};
