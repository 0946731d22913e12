/*
 * Searches the active sheep of the listed flocks by squared ground distance and takes a single
 * root at the end, to give the nearest one's direction unit length.
 */
#include "game/flock/behaviours/seek_sheep.h"

#include <cmath>

#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 SeekSheep::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>&, Flock&) {
    const Vec3 p = agent.node().worldPosition();
    // Squared to match the distances below: a radius of 5 gives 25.
    const float sight = SightRadius > 0 ? SightRadius * SightRadius : INFINITY;
    float best = sight;
    Vec3 towards(0, 0, 0);
    for (const Flock* flock : Flocks) {
        if (!flock || flock->FlockAgentType != FlockAgentType::Sheep || !flock->node().activeInHierarchy())
            continue;
        for (const FlockAgent* sheep : flock->AgentList) {
            // A sheep a wolf has caught stays listed but hidden.
            if (!sheep || !sheep->node().activeInHierarchy()) continue;
            Vec3 d = sheep->node().worldPosition() - p;
            d.y = 0;
            const float squared = d.x * d.x + d.z * d.z;
            // A sheep on the agent's own spot has no direction to normalise; at equal distances
            // the one met first stays.
            if (squared >= best || squared < 1e-12f) continue;
            best = squared;
            towards = d;
        }
    }
    // best drops below sight only when a sheep was accepted.
    if (best >= sight) return Vec3(0, 0, 0);
    return towards / std::sqrt(best);
}
