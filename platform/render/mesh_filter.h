#pragma once
#include "platform/core/component.h"

struct Mesh;

// Holds the mesh a node shows (and that flocks lay their agents out on).
class MeshFilter : public Component {
public:
    COMPONENT_CLONE(MeshFilter)
    const Mesh* mesh = nullptr;
};
