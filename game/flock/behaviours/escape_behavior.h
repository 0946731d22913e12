#pragma once
#include <string_view>

#include "game/flock/behaviours/flock_behavior.h"

// Flees the dog: from the last neighbour tagged "Player" to the agent, at full distance.
class EscapeBehavior : public FlockBehavior {
public:
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;
};

// From the last entry with the tag to the agent; zero when no entry has it.
Vec3 awayFromLastTagged(const Vec3& agentPosition, const std::vector<SceneNode*>& context,
                        std::string_view tag);
