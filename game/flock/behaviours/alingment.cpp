/*
 * Averages the neighbours' forward vectors, so opposite headings cancel out; without neighbours
 * the move is zero, which also avoids a division by zero.
 */
#include "game/flock/behaviours/alingment.h"

#include "platform/core/scene_node.h"

Vec3 Alingment::CalculateMove(FlockAgent&, const std::vector<SceneNode*>& context, Flock&) {
    if (context.empty()) return Vec3(0, 0, 0);
    Vec3 sum(0, 0, 0);
    for (const SceneNode* n : context) sum += n->forward();
    return sum / static_cast<float>(context.size());
}
