// The flock mesh loader, on .gltf text and .glb bytes whose URIs resolve in the shipped mesh folder.
#include "fuzz_support.h"
#include "game/flock/flock_mesh_loader.h"
#include "game/level/records/content_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    const auto mesh = FlockMeshLoader::Parse(bytesOf(data, size), HERDING_ASSET_DIR "/meshes", "fuzz.gltf");
    FUZZ_CHECK(mesh.has_value() == (quiet.count(LogLevel::Error) == 0));
    if (!mesh) return 0;
    FUZZ_CHECK(mesh->positions.size() <= static_cast<size_t>(ContentLimits::kMaxMeshVertices));
    FUZZ_CHECK(mesh->colors.empty() || mesh->colors.size() == mesh->positions.size());
    for (const uint32_t index : mesh->indices) FUZZ_CHECK(index < mesh->positions.size());
    return 0;
}
