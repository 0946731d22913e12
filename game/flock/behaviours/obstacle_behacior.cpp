/*
 * Applies the helper declared in escape_behavior.h to another tag, so the move is as long as the
 * distance to the obstacle.
 */
#include "game/flock/behaviours/obstacle_behacior.h"

#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/flock_agent.h"
#include "platform/core/scene_node.h"

Vec3 ObstacleBehacior::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) {
    return awayFromLastTagged(agent.node().worldPosition(), context, "Obstacle");
}
