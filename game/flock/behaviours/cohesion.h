#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Keeps together: from the agent to the centre of its neighbours.
class Cohesion : public FlockBehavior {
public:
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};

// The centre of the context's positions minus the agent's position; zero for an empty context.
Vec3 offsetToContextCentre(const Vec3& agentPosition, const std::vector<SceneNode*>& context);
