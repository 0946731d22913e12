#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Faces the way the neighbours face: the mean of their forward axes.
class Alingment : public FlockBehavior {
public:
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
