/*
 * Copies the nodes whose layer passes the mask into a new list, which stays empty when none does.
 */
#include "game/flock/behaviours/player_filter.h"

#include "platform/core/scene_node.h"

std::vector<SceneNode*> PlayerFilter::Filter(FlockAgent&, const std::vector<SceneNode*>& origin) {
    std::vector<SceneNode*> out;
    for (SceneNode* n : origin)
        if (PlayerMask.contains(n->layer())) out.push_back(n);
    return out;
}
