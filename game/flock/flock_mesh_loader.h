#pragma once
#include <optional>
#include <string>

#include "platform/render/mesh.h"

// Reads the mesh a flock lays its agents out on from a glTF 2.0 file (.gltf with embedded or
// external buffers, or .glb): positions, the vertex colours of COLOR_0 and triangle indices of
// every primitive of every mesh, in file order. Node transforms are not applied: the flock
// scales the mesh's own coordinates.
//
// A file that cannot be used gives one error line naming the file and what is wrong, and no
// mesh.
class FlockMeshLoader {
public:
    static std::optional<Mesh> Load(const std::string& path);
};
