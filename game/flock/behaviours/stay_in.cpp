#include "game/flock/behaviours/stay_in.h"

#include <algorithm>

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 StayIn::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>&, Flock&) {
    const Vec3 p = agent.node().worldPosition();
    Vec3 offset(0, 0, 0);
    if (p.x > BoundyX || p.x < -BoundyX) offset = Center - p;
    if (p.z > BoundyZ || p.z < -BoundyZ) offset = Center - p;
    const Vec3 a = offset * Smoothness;
    // Inside the bounds this is p scaled by the frame time: the authored weights are tuned to it.
    const float t = std::clamp(agent.deltaTime(), 0.0f, 1.0f);
    return a + (p - a) * t;
}
