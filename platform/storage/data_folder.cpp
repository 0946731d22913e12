/*
 * Picks the folder for persistent data and keeps it per scene. A folder given through `setPath` is
 * used as it is; otherwise the first `path` call walks the environment variables in order and
 * caches the answer, even an empty one, so later changes to the environment do not reach that
 * scene.
 */
#include "platform/storage/data_folder.h"

#include <cstdlib>

#include "platform/core/scene.h"

namespace {
std::string trimmed(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// The root folder keeps its one separator.
std::string asFolder(const std::string& folder) {
    std::string t = trimmed(folder);
    return t.empty() && !folder.empty() ? std::string("/") : t;
}

std::string variable(const DataFolder::EnvLookup& env, const char* name) {
    const char* value = env(name);
    return value ? std::string(value) : std::string();
}
}  // namespace

std::string DataFolder::resolve(const std::string& explicitPath, const EnvLookup& env) {
    if (!explicitPath.empty()) return asFolder(explicitPath);
    if (const std::string own = variable(env, "HERDING_DATA_DIR"); !own.empty()) return asFolder(own);
    // A relative value falls through to HOME. "/x/" gives "/x/herding", and "/" is trimmed to
    // nothing, which gives "/herding".
    if (const std::string xdg = variable(env, "XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return trimmed(xdg) + "/herding";
    if (const std::string home = variable(env, "HOME"); !home.empty())
        return trimmed(home) + "/.local/share/herding";
    return {};
}

DataFolder& DataFolder::of(Scene& scene) {
    return scene.service<DataFolder>();
}

std::string DataFolder::currentPath() {
    Scene* scene = Scene::current();
    return scene ? of(*scene).path() : std::string();
}

void DataFolder::setPath(std::string folder) {
    _path = asFolder(folder);
}

const std::string& DataFolder::path() {
    if (!_path) _path = resolve({});
    return *_path;
}

DataFolder::EnvLookup DataFolder::defaultEnv() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}
