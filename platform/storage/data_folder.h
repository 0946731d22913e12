#pragma once
#include <functional>
#include <string>

// The persistent data folder: where saves, preferences and analytics live.
class DataFolder {
public:
    using EnvLookup = std::function<const char*(const char*)>;

    // The folder to use: `explicitPath` (the --data-dir option) when not empty, else
    // $HERDING_DATA_DIR, else $XDG_DATA_HOME/herding, else $HOME/.local/share/herding.
    // Empty variables count as unset, and so does a relative XDG_DATA_HOME, as the XDG rules
    // ask. Empty when none of them is there.
    static std::string resolve(const std::string& explicitPath, const EnvLookup& env = defaultEnv());

    // The folder of this process, without a trailing separator. Until `setPath` is called,
    // `path` resolves it from the environment on first use.
    static void setPath(std::string folder);
    static const std::string& path();

private:
    static EnvLookup defaultEnv();
};
