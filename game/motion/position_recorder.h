#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

// Keeps the last world positions of its node, one per frame, newest first.
class PositionRecorder : public Component {
public:
    COMPONENT_CLONE(PositionRecorder)

    // Authored; no step reads it.
    int Multiplier = 5;

    const std::vector<Vec3>& PositionHistory() const { return _positionHistory; }

    int maxHistory() const { return _maxHistory; }
    // Authoring: a negative limit keeps nothing, like 0.
    void setMaxHistory(int maxHistory) { _maxHistory = maxHistory; }

    void onActivate() override;
    void tick() override;

private:
    std::vector<Vec3> _positionHistory;
    int _maxHistory = 200;
};
