#pragma once
#include "platform/core/component.h"

namespace VelmoEngine::Scripts::Helpers {

// Feeds the global shader value "_CurveStrength" that bends the rendered world. It is set every
// frame, so a change of CurveStrength shows in the next frame.
class WorldCurver : public Component {
public:
    COMPONENT_CLONE(WorldCurver)

    // Authored in [-0.1, 0.1].
    float CurveStrength = 0.01f;

    void onActivate() override;
    void tick() override;

private:
    int _curveStrengthId = 0;
};

}  // namespace VelmoEngine::Scripts::Helpers
