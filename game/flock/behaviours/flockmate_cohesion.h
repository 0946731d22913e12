#pragma once
#include <string>

#include "game/flock/behaviours/flock_behavior.h"

// Keeps together with the flock alone: from the agent to the centre of the neighbours that do
// not carry IgnoredTag. The dog is found by the same neighbour query as the sheep, and a plain
// cohesion counts it like any sheep, drawing the flock towards the dog it flees.
class FlockmateCohesion : public FlockBehavior {
public:
    std::string IgnoredTag = "Player";
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
