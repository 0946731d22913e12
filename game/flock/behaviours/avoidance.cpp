/*
 * Averages the offsets that point from close neighbours to the agent.
 */
#include "game/flock/behaviours/avoidance.h"

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 Avoidance::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    if (context.empty()) return Vec3(0, 0, 0);
    const Vec3 p = agent.node().worldPosition();
    Vec3 sum(0, 0, 0);
    int counted = 0;
    for (const SceneNode* n : context) {
        const Vec3 e = n->worldPosition();
        if (glm::length(e - p) < SquareAvoidanceRadius) {
            ++counted;
            sum += p - e;
        }
    }
    // Neighbours may exist and all be too far away, so this guards the division. Distant ones do
    // not dilute the mean: at distances 0.5 and 3 with radius 1, the sum is divided by 1.
    if (counted == 0) return Vec3(0, 0, 0);
    return sum / static_cast<float>(counted);
}
