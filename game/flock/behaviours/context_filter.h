#pragma once
#include <vector>

#include "platform/storage/data_asset.h"

class FlockAgent;
class SceneNode;

// Narrows a context to the entries a behaviour should see.
class ContextFilter : public DataAsset {
public:
    virtual std::vector<SceneNode*> Filter(FlockAgent& flockAgent, const std::vector<SceneNode*>& origin) = 0;
};
