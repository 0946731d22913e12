#pragma once
#include "game/flock/behaviours/context_filter.h"
#include "platform/core/layers.h"

// Keeps the entries whose node's layer is in PlayerMask, in their order.
class PlayerFilter : public ContextFilter {
public:
    LayerMask PlayerMask;
    std::vector<SceneNode*> Filter(FlockAgent& flockAgent, const std::vector<SceneNode*>& origin) override;
};
