#pragma once
#include "platform/core/component.h"

// A desktop tool: "s" saves what the screen shows at its own resolution, "w" at twice that.
// Files go to "Assets/Screenshots/" under the working directory and are named after the local
// time to the second, so two shots in one second overwrite each other.
class ScreenshotCapture : public Component {
public:
    COMPONENT_CLONE(ScreenshotCapture)

    void tick() override;
};
