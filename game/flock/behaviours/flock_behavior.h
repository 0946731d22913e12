#pragma once
#include <vector>

#include "platform/math/math_types.h"
#include "platform/storage/data_asset.h"

class FlockAgent;
class Flock;
class SceneNode;

// Turns an agent and the nodes its flock found around it into a move. Behaviours are shared
// assets: every flock and agent that uses one calls the same object.
class FlockBehavior : public DataAsset {
public:
    virtual Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) = 0;
};
