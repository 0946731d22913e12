#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// The weighted sum of other behaviours, each at full length times its weight.
class CompositeBehavior : public FlockBehavior {
public:
    std::vector<FlockBehavior*> Behaviors;
    std::vector<float> Weight;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;

private:
    bool _reportedShortWeights = false;
};
