#pragma once
#include "game/flock/behaviours/flock_behavior.h"

// Cohesion approached smoothly from the agent's forward axis. The smoothing velocity lives in
// the asset, so every agent and flock that uses it shares one state, across frames and levels.
class SteeredCohesion : public FlockBehavior {
public:
    float AgentSmoothTime = 0.5f;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
    const Vec3& CurrentVelocity() const { return _currentVelocity; }

private:
    Vec3 _currentVelocity{0, 0, 0};
};
