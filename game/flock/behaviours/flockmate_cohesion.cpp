#include "game/flock/behaviours/flockmate_cohesion.h"

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 FlockmateCohesion::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    Vec3 sum(0, 0, 0);
    int count = 0;
    for (const SceneNode* n : context) {
        if (n->tag() == IgnoredTag) continue;
        sum += n->worldPosition();
        ++count;
    }
    if (count == 0) return Vec3(0, 0, 0);
    return sum / static_cast<float>(count) - agent.node().worldPosition();
}
