/*
 * Checks how the data folder is chosen and how each scene holds its own. The choice falls to an
 * explicit path first, then the program's own variable, then XDG_DATA_HOME, then HOME, and is
 * empty if none is usable.
 */
#include "platform/storage/data_folder.h"

#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <map>

namespace {
struct ResolveCase {
    const char* name;
    std::string explicitPath;
    std::map<std::string, std::string> env;
    std::string expected;
};

// The lookup keeps a reference to the map and returns pointers into its strings, so the map must
// outlive it. A missing name gives null, as getenv does.
DataFolder::EnvLookup lookupIn(const std::map<std::string, std::string>& env) {
    return [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}
}  // namespace

TEST(DataFolder, ResolvesInOrderOfPrecedence) {
    const std::map<std::string, std::string> all = {
        {"HERDING_DATA_DIR", "/own"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
    // Only the XDG and HOME results get the herding subfolder; an explicit path or the program's
    // own variable is used as given, less trailing slashes. A path of slashes alone shrinks to one
    // slash, not to nothing.
    const ResolveCase cases[] = {
        {"explicit wins", "/opt/data/", all, "/opt/data"},
        {"own variable", "", all, "/own"},
        {"xdg", "", {{"XDG_DATA_HOME", "/xdg/"}, {"HOME", "/home/p"}}, "/xdg/herding"},
        {"home", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/herding"},
        {"empty variables count as unset",
         "",
         {{"HERDING_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/share/herding"},
        {"relative xdg is ignored",
         "",
         {{"XDG_DATA_HOME", "rel/dir"}, {"HOME", "/h"}},
         "/h/.local/share/herding"},
        {"home at the root", "", {{"HOME", "/"}}, "/.local/share/herding"},
        {"explicit relative is kept", "data", {}, "data"},
        {"root stays root", "///", {}, "/"},
        {"nothing", "", {}, ""},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(DataFolder::resolve(c.explicitPath, lookupIn(c.env)), c.expected) << c.name;
}

TEST(DataFolder, EachSceneHoldsItsOwnFolderWithoutTrailingSeparator) {
    Scene first;
    Scene second;
    DataFolder::of(first).setPath("/tmp/some/where//");
    DataFolder::of(second).setPath("/tmp/else");
    EXPECT_EQ(DataFolder::of(first).path(), "/tmp/some/where");
    EXPECT_EQ(DataFolder::of(second).path(), "/tmp/else");
    EXPECT_EQ(DataFolder::currentPath(), "/tmp/else") << "the newest scene is current";
    {
        // The scope makes the older scene current for this block, so currentPath follows it and
        // not the newest scene.
        Scene::Scope scope(first);
        EXPECT_EQ(DataFolder::currentPath(), "/tmp/some/where");
    }
}
