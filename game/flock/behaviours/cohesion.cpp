/*
 * Averages the neighbours' world positions and returns the full, unnormalised offset from the
 * agent to that mean.
 */
#include "game/flock/behaviours/cohesion.h"

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 offsetToContextCentre(const Vec3& agentPosition, const std::vector<SceneNode*>& context) {
    // Without this an empty context would divide by zero.
    if (context.empty()) return Vec3(0, 0, 0);
    Vec3 sum(0, 0, 0);
    for (const SceneNode* n : context) sum += n->worldPosition();
    // Neighbours at x 2 and 4 and an agent at x 1 give 3 - 1 = 2.
    return sum / static_cast<float>(context.size()) - agentPosition;
}

Vec3 Cohesion::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    if (context.empty()) return Vec3(0, 0, 0);
    return offsetToContextCentre(agent.node().worldPosition(), context);
}
