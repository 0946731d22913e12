/*
 * Scans the context for a tag and returns the offset from the last match to the agent.
 */
#include "game/flock/behaviours/escape_behavior.h"

#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 awayFromLastTagged(const Vec3& agentPosition, const std::vector<SceneNode*>& context,
                        std::string_view tag) {
    Vec3 r(0, 0, 0);
    // Each match overwrites r, so order decides, not distance: matches at x 1, then x 5 give an
    // agent at x 2 a move of -3.
    for (const SceneNode* n : context)
        if (n->compareTag(tag)) r = agentPosition - n->worldPosition();
    return r;
}

Vec3 EscapeBehavior::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    return awayFromLastTagged(agent.node().worldPosition(), context, "Player");
}
