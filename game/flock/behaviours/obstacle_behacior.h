#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Moves away from obstacles: from the last neighbour tagged "Obstacle" to the agent.
class ObstacleBehacior : public FlockBehavior {
public:
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
