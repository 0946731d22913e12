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
// mesh. A buffer or image the file names by URI must be a regular file in the glTF file's own
// folder (or below it); anything else is refused before the glTF library opens it. A mesh of
// more than ContentLimits::kMaxMeshVertices vertices is refused.
class FlockMeshLoader {
public:
    static std::optional<Mesh> Load(const std::string& path);
    // The same for a file already in memory: `bytes` is a .gltf or a .glb, `folder` the folder
    // its URIs are relative to, `path` the name used in the error line.
    static std::optional<Mesh> Parse(const std::string& bytes, const std::string& folder,
                                     const std::string& path);
};
