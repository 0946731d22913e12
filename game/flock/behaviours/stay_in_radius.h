#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Pulls back towards Center, growing with the square of the distance, past 90 % of Radius.
class StayInRadius : public FlockBehavior {
public:
    Vec3 Center{0, 0, 0};
    float Radius = 15;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
