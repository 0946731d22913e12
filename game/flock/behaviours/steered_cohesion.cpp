/*
 * Smooths from the agent's forward axis towards the offset to its neighbours' centre, with a
 * velocity carried from call to call.
 */
#include "game/flock/behaviours/steered_cohesion.h"

#include "game/flock/behaviours/cohesion.h"
#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"
#include "platform/math/smooth_damp.h"

Vec3 SteeredCohesion::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    // Leaving before smoothDamp keeps the shared velocity as the last call with neighbours left
    // it.
    if (context.empty()) return Vec3(0, 0, 0);
    const Vec3 c = offsetToContextCentre(agent.node().worldPosition(), context);
    return smoothDamp(agent.node().forward(), c, _currentVelocity, AgentSmoothTime, agent.deltaTime());
}
