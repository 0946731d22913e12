#pragma once
#include <vector>

#include "game/flock/behaviours/flock_behavior.h"

class Flock;

// Hunts: a unit step from the agent towards the nearest sheep that stands in one of `Flocks`
// within `SightRadius`; zero when none is in sight. The context is not read, because a wolf
// flock's neighbour query leaves sheep out.
class SeekSheep : public FlockBehavior {
public:
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock& flock) override;

    // The flocks whose sheep are hunted; the scene outlives the asset's use.
    std::vector<Flock*> Flocks;
    // Metres on the ground plane; 0 or less sees the whole field.
    float SightRadius = 0;
};
