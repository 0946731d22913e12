/*
 * Gives no move near Center and beyond that the offset to it, scaled by the squared distance
 * ratio.
 */
#include "game/flock/behaviours/stay_in_radius.h"

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 StayInRadius::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>&, Flock&) {
    const Vec3 offset = Center - agent.node().worldPosition();
    const float t = glm::length(offset) / Radius;
    // With Radius 15 the pull starts past 13.5; at 30, t is 2 and the offset is multiplied by 4.
    if (t <= 0.9f) return Vec3(0, 0, 0);
    return offset * t * t;
}
