#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Stays inside a rectangle measured from the world origin; outside it pulls towards Center.
class StayIn : public FlockBehavior {
public:
    Vec3 Center{0, 0, 0};
    float BoundyX = 15;
    float BoundyZ = 15;
    float Smoothness = 0;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};
