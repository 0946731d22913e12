/*
 * Checks how the selected character is remembered as a name in the preferences and turned back
 * into a pointer from the manager's list. A test builds a GameRun on a file in a temporary folder,
 * selects by name or leaves the selection alone, then compares CurrentCharacter with an entry of
 * the list. A second run on the same file acts as the next start of the game, so what it sees has
 * come through the file.
 */
#include "framework/managers/character_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/characters/character.h"
#include "platform/core/scene.h"
#include "platform/storage/preference_store.h"
#include "platform/storage/preferences.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Characters::Character;
using VelmoEngine::Scripts::Managers::CharacterManager;

namespace {
// One run of the game: a scene whose preferences live in `prefsFile`.
struct GameRun {
    // The store is attached before the manager is created and the list is filled before the scene
    // starts, so start-up code already finds both.
    explicit GameRun(const std::string& prefsFile, const std::vector<std::string>& names) : store(prefsFile) {
        scene.service<Preferences>().attach(store);
        manager = &scene.createNode("Characters").addComponent<CharacterManager>();
        for (const std::string& name : names) {
            auto& character = scene.createNode(name).addComponent<Character>();
            character.CharacterName = name;
            manager->Characters.push_back(&character);
        }
        scene.start();
    }
    Character* at(size_t i) const { return manager->Characters[i]; }

    // Declared before the scene so that it is destroyed after it; the scene's preferences are
    // attached to this store.
    PreferenceStore store;
    Scene scene;
    CharacterManager* manager = nullptr;
};

class CharacterManagerTest : public ::testing::Test {
protected:
    std::string prefsFile() const { return folder.file("prefs.json"); }
    TempFolder folder;
};
}  // namespace

TEST_F(CharacterManagerTest, WithNothingStoredTheFirstCharacterIsSelected) {
    GameRun run(prefsFile(), {"Dog", "Shepherd"});
    // The name was authored as "Dog"; the characters upper-case their names when the scene starts,
    // and the default is read from the first of them.
    EXPECT_EQ(run.manager->CurrentCharacterName(), "DOG");
    EXPECT_EQ(run.manager->CurrentCharacter(), run.at(0));
    EXPECT_FALSE(run.store.hasKey(CharacterManager::PpkCharacter)) << "reading stores nothing";
}

TEST_F(CharacterManagerTest, TheSelectionIsWrittenAtOnceAndOutlivesTheRun) {
    {
        GameRun run(prefsFile(), {"Dog", "Shepherd"});
        run.manager->CurrentCharacterName("SHEPHERD");
        EXPECT_EQ(run.manager->CurrentCharacter(), run.at(1));
        EXPECT_FALSE(run.store.isDirty());
        // A second store reads the file itself, so a value held only in the first store's memory
        // would not pass.
        EXPECT_EQ(PreferenceStore(prefsFile()).getString("CURRENT_CHARACTER"), "SHEPHERD");
    }
    GameRun next(prefsFile(), {"Dog", "Shepherd"});
    EXPECT_EQ(next.manager->CurrentCharacter(), next.at(1));
}

TEST_F(CharacterManagerTest, ANameThatMatchesNoCharacterExactlySelectsNone) {
    GameRun run(prefsFile(), {"Dog", "Shepherd"});
    // The authored "Shepherd" has become "SHEPHERD" by now. The lookup neither folds case nor
    // trims, so only that exact spelling would match.
    for (const char* name : {"WOLF", "Shepherd", "shepherd", "SHEPHERD ", ""}) {
        SCOPED_TRACE(name);
        run.manager->CurrentCharacterName(name);
        EXPECT_EQ(run.manager->CurrentCharacterName(), name);
        EXPECT_EQ(run.manager->CurrentCharacter(), nullptr);
    }
}

TEST_F(CharacterManagerTest, TheFirstOfTwoCharactersWithTheSameNameWins) {
    // "Cat" and "cat" both turn into "CAT", and the search stops at index 1.
    GameRun run(prefsFile(), {"Dog", "Cat", "cat"});
    run.manager->CurrentCharacterName("CAT");
    EXPECT_EQ(run.manager->CurrentCharacter(), run.at(1));
}

TEST_F(CharacterManagerTest, MissingCharactersAreSkipped) {
    GameRun run(prefsFile(), {"Dog"});
    // Inserted after the start, which moves the dog to index 1. The default name looks only at the
    // first entry and comes out empty, while the lookup by name steps over the null.
    run.manager->Characters.insert(run.manager->Characters.begin(), nullptr);
    EXPECT_EQ(run.manager->CurrentCharacterName(), "");
    EXPECT_EQ(run.manager->CurrentCharacter(), nullptr);
    run.manager->CurrentCharacterName("DOG");
    EXPECT_EQ(run.manager->CurrentCharacter(), run.at(1));

    run.manager->Characters.clear();
    EXPECT_EQ(run.manager->CurrentCharacter(), nullptr);
}
