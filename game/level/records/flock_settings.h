#pragma once
#include <string>

#include "game/level/records/flock_agent_type.h"
#include "game/level/records/flock_placement.h"

class MeshFilter;

// How one flock of a level is made. Members share their type's name, so the types are written
// with :: inside the record.
struct FlockSettings {
    ::FlockPlacement FlockPlacement = ::FlockPlacement::TopLeft;
    ::FlockAgentType FlockAgentType = ::FlockAgentType::Sheep;
    // The mesh in the scene that lays out the agents; empty for a scattered flock.
    const ::MeshFilter* MeshFilter = nullptr;
    // The mesh's file as the level file names it, relative to assets/; the scene builder resolves
    // it into MeshFilter. Empty when the flock has no mesh.
    std::string MeshFile;
    float MeshScale = 0;
    float MeshTreshold = 0;
    int MaxAgentCount = 0;
    float Noise = 0;
    int ColorIndex = 0;
    bool Static = false;
    // The agents are little people: one of two human models each, dressed from the people colours.
    bool IsPeople = false;
};
