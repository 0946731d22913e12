#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "game/flock/flock_mesh_loader.h"
#include "game/level/records/game_config.h"
#include "platform/core/log.h"

namespace {
const std::string kAssets = HERDING_ASSET_DIR;
// The threshold the level records give their mesh flocks.
constexpr float kLevelThreshold = 0.5f;

std::vector<std::string> meshFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets + "/meshes"))
        if (entry.path().extension() == ".gltf") files.push_back(entry.path().string());
    return files;
}
}  // namespace

// A flock turns the k-th distinct vertex colour into registry colour k, so the file only shows
// the sheep's real colours when its teams appear in registry order with the registry's colours.
TEST(AuthoredFlockMeshes, LoadWithTeamsInRegistryOrderAndColours) {
    const GameConfig::Result tuning = GameConfig::load(kAssets + "/config/game.json");
    ASSERT_TRUE(tuning.errors.empty());
    const std::vector<std::string> files = meshFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        LogCapture log;
        const std::optional<Mesh> mesh = FlockMeshLoader::Load(file);
        ASSERT_TRUE(mesh.has_value());
        EXPECT_TRUE(log.lines().empty());
        ASSERT_FALSE(mesh->positions.empty());
        ASSERT_EQ(mesh->colors.size(), mesh->positions.size());

        std::vector<ColorRGBA> teams;
        for (const ColorRGBA& c : mesh->colors) {
            bool known = false;
            for (const ColorRGBA& t : teams) known = known || approxEqual(c, t);
            if (known) continue;
            ASSERT_LT(teams.size(), tuning.config.colors.size()) << "more teams than registry colours";
            const ColorRGBA expected = ColorRGBA::fromBytes(tuning.config.colors[teams.size()].bytes);
            EXPECT_TRUE(approxEqual(c, expected)) << "team " << teams.size() << " is not registry colour "
                                                  << tuning.config.colors[teams.size()].name;
            teams.push_back(c);
        }
    }
}

// Every vertex is one sheep: none may fall to the duplicate test of the levels' threshold.
TEST(AuthoredFlockMeshes, NoVertexIsMergedAtTheLevelsThreshold) {
    for (const std::string& file : meshFiles()) {
        SCOPED_TRACE(file);
        const std::optional<Mesh> mesh = FlockMeshLoader::Load(file);
        ASSERT_TRUE(mesh.has_value());
        const std::vector<Vec3>& p = mesh->positions;
        for (size_t i = 0; i < p.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(std::fabs(p[i].x - p[j].x) <= kLevelThreshold &&
                             std::fabs(p[i].z - p[j].z) <= kLevelThreshold)
                    << "vertices " << j << " and " << i;
    }
}
