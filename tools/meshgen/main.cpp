// herding_meshgen <game.json> <output folder>: writes every flock shape as <name>.gltf, its
// teams coloured like the colour registry of the game's tuning, so that the file shows in a
// viewer the colours the flock will give its sheep.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/meshgen/flock_shape.h"
#include "tools/meshgen/gltf_point_writer.h"

namespace {
// Appends the colours in array order, so an entry's index in `out` is the team number it colours.
// On failure `out` may already hold the colours read before the bad one.
bool readRegistry(const std::string& path, std::vector<GltfPointWriter::Rgba>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "herding_meshgen: %s: cannot be opened\n", path.c_str());
        return false;
    }
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // the next check catches together with a missing array.
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (config.is_discarded() || !config.contains("colors") || !config["colors"].is_array()) {
        std::fprintf(stderr, "herding_meshgen: %s: no \"colors\" array\n", path.c_str());
        return false;
    }
    for (const auto& color : config["colors"]) {
        // A missing "rgba" becomes null here and so fails the array check below instead of
        // throwing.
        const auto& rgba = color.value("rgba", nlohmann::json());
        if (!rgba.is_array() || rgba.size() != 4) {
            std::fprintf(stderr, "herding_meshgen: %s: a colour without four \"rgba\" bytes\n", path.c_str());
            return false;
        }
        GltfPointWriter::Rgba c{};
        // Maps 0..255 to the 0..1 range of glTF's float colours; 51 becomes 0.2.
        for (size_t i = 0; i < 4; ++i) c[i] = rgba[i].get<float>() / 255.0f;
        out.push_back(c);
    }
    return true;
}
}  // namespace

// Returns 2 for wrong usage and 1 for a failure while working, which stops at the first shape that
// fails and leaves the files already written in place.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: herding_meshgen <game.json> <output folder>\n");
        return 2;
    }
    std::vector<GltfPointWriter::Rgba> registry;
    if (!readRegistry(argv[1], registry)) return 1;
    std::error_code madeFolder;
    // A folder that already exists is no error; despite its name, the code is set only when making
    // the folder failed.
    std::filesystem::create_directories(argv[2], madeFolder);
    if (madeFolder) {
        std::fprintf(stderr, "herding_meshgen: %s: cannot be made: %s\n", argv[2],
                     madeFolder.message().c_str());
        return 1;
    }
    for (const FlockShape& shape : FlockShape::all()) {
        int teams = 0;
        // Teams count from 0, so the highest number plus one is the count of colours needed: teams
        // 0, 1 and 2 need three.
        for (const FlockShape::Point& p : shape.points) teams = std::max(teams, p.team + 1);
        // This has to come before toText, which looks up a colour for each point's team and throws
        // when there is none.
        if (static_cast<size_t>(teams) > registry.size()) {
            std::fprintf(stderr, "herding_meshgen: %s needs %d colours; %s has %zu\n", shape.name.c_str(),
                         teams, argv[1], registry.size());
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + shape.name + ".gltf";
        std::string error;
        if (!GltfPointWriter::write(path, GltfPointWriter::toText(shape, registry), error)) {
            std::fprintf(stderr, "herding_meshgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %zu sheep in %d colours\n", path.c_str(), shape.points.size(), teams);
    }
    return 0;
}
