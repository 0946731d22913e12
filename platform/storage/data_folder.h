#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/core/scene_service.h"

class Scene;

// The persistent data folder of one scene (its session): where saves, preferences and
// analytics live. Two sessions in one process each have their own.
class DataFolder final : public SceneService {
public:
    using EnvLookup = std::function<const char*(const char*)>;

    explicit DataFolder(Scene& /*scene*/) {}
    // The folder service of `scene`.
    static DataFolder& of(Scene& scene);
    // The folder of the current scene (Scene::current); empty when there is no scene.
    static std::string currentPath();

    // The folder to use: `explicitPath` (the --data-dir option) when not empty, else
    // $HERDING_DATA_DIR, else $XDG_DATA_HOME/herding, else $HOME/.local/share/herding.
    // Empty variables count as unset, and so does a relative XDG_DATA_HOME, as the XDG rules
    // ask. Empty when none of them is there.
    static std::string resolve(const std::string& explicitPath, const EnvLookup& env = defaultEnv());

    // The folder, without a trailing separator. Until `setPath` is called, `path` resolves it
    // from the environment on first use.
    void setPath(std::string folder);
    const std::string& path();

private:
    static EnvLookup defaultEnv();

    std::optional<std::string> _path;
};
