#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Keeps apart: the mean of the vectors from the neighbours that are too close to the agent.
class Avoidance : public FlockBehavior {
public:
    // Compared with the distance itself, not its square, despite the name.
    float SquareAvoidanceRadius = 1;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
