/*
 * Checks the character's name, its purchase and its death against real managers in a scene.
 * Ownership and coins live in the DataManager, which takes them from the save file and writes them
 * back after a purchase. The fixture points the data folder at a temporary folder before a test
 * creates anything, so saves stay inside the test. Tests author names and prices first and then
 * start the scene, because the start is when names are upper-cased.
 */
#include "framework/characters/character.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Characters::Character;
using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override { DataFolder::of(scene).setPath(folder.path()); }
    // The name is assigned after the component exists and is still upper-cased, since that waits
    // for scene.start(). Call this before the start, or the name keeps its authored case.
    Character& addCharacter(const std::string& name, int price) {
        auto& character = scene.createNode(name).addComponent<Character>();
        character.CharacterName = name;
        character.Price = price;
        return character;
    }
    std::string savePath() const { return folder.path() + "/GD/Velmo.dat"; }

    TempFolder folder;
    Scene scene;
};

// Does nothing when entered, left or ticked, so the name of CurrentState shows purely where the
// manager has switched to.
class NamedState : public GameManager::GameState {
public:
    explicit NamedState(std::string n = "") : name(std::move(n)) {}
    COMPONENT_CLONE(NamedState)
    std::string name;
    void Enter(GameState*) override {}
    void Exit(GameState*) override {}
    void Tick() override {}
    std::string GetName() const override { return name; }
};
}  // namespace

TEST_F(CharacterTest, NamesAreUpperCasedOnCreationLettersOnly) {
    Character& shepherd = addCharacter("Shepherd-2b", 0);
    // The last two bytes are an e with an acute accent in UTF-8. Its capital form would end in
    // 0x89, so the test fails if the conversion goes beyond A to Z.
    Character& accented = addCharacter("caf\xC3\xA9", 0);
    scene.start();
    EXPECT_EQ(shepherd.CharacterName, "SHEPHERD-2B");
    EXPECT_EQ(accented.CharacterName, "CAF\xC3\xA9") << "bytes outside ASCII are kept";
}

TEST_F(CharacterTest, AnOwnedNameInTheSaveFileUnlocksTheCharacterWhateverItsAuthoredCase) {
    GameData stored;
    stored.UnlockedPlayers = std::vector<std::string>{"DOG"};
    // Written before the DataManager exists, so the ownership reaches the characters by loading
    // and not through a call in the test.
    SaveLoadManager::Save(stored, "Velmo.dat", SaveLoadManager::DefaultFolderName);
    scene.createNode("Data").addComponent<DataManager>();
    Character& dog = addCharacter("dog", 100);
    // Has a price and is not in the file, so it must stay locked; a free character would not show
    // the difference.
    Character& cat = addCharacter("cat", 100);
    scene.start();
    EXPECT_TRUE(dog.IsUnlocked());
    EXPECT_FALSE(cat.IsUnlocked());
}

TEST_F(CharacterTest, UnlockChargesOnlyWhenTheCoinsSufficeAndTheCharacterIsNotOwned) {
    // `unlocks` is expected both from Unlock() and from IsUnlocked() afterwards. `saved` tells
    // whether a save file exists at the end.
    struct Case {
        const char* name;
        int price;
        int coins;
        bool owned;
        bool unlocks;
        int coinsAfter;
        bool saved;
    };
    // The price is compared inclusively: 99 coins are refused and stay 99, 100 are accepted and
    // leave 0, and 150 leave 50. An owned character reports success without a charge or a save.
    const Case cases[] = {
        {"one coin short", 100, 99, false, false, 99, false},
        {"more than enough", 100, 150, false, true, 50, true},
        {"exactly enough", 100, 100, false, true, 0, true},
        {"free", 0, 10, false, true, 10, false},
        {"already owned", 100, 150, true, true, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a folder of its own, because a save left by an earlier case would spoil
        // the check for the absence of a file.
        TempFolder caseFolder;
        Scene caseScene;
        DataFolder::of(caseScene).setPath(caseFolder.path());
        auto& data = caseScene.createNode("Data").addComponent<DataManager>();
        auto& dog = caseScene.createNode("Dog").addComponent<Character>();
        dog.CharacterName = "Dog";
        dog.Price = c.price;
        caseScene.start();
        // Set after the start, when the DataManager has already done its loading.
        data.Coins = c.coins;
        // The false keeps this from writing the save file, so a file found later can only come
        // from Unlock().
        if (c.owned) data.UnlockPlayer("DOG", false);

        EXPECT_EQ(dog.Unlock(), c.unlocks);
        EXPECT_EQ(data.Coins, c.coinsAfter);
        EXPECT_EQ(dog.IsUnlocked(), c.unlocks);
        // A free character is owned without being listed.
        EXPECT_EQ(data.CheckPlayer("DOG"), c.owned || (c.unlocks && c.price > 0));
        const auto back = SaveLoadManager::Load("Velmo.dat", SaveLoadManager::DefaultFolderName);
        // Stops the test on a mismatch, so back.data is read below only when it holds a value.
        ASSERT_EQ(back.data.has_value(), c.saved);
        if (!c.saved) continue;
        EXPECT_EQ(back.data->Coins, c.coinsAfter);
        EXPECT_EQ(back.data->UnlockedPlayers, (std::optional<std::vector<std::string>>{{"DOG"}}));
    }
}

TEST_F(CharacterTest, BuyingTwiceChargesOnce) {
    auto& data = scene.createNode("Data").addComponent<DataManager>();
    Character& dog = addCharacter("Dog", 100);
    scene.start();
    data.Coins = 250;
    EXPECT_TRUE(dog.Unlock());
    // The 150 coins left would pay for the dog again, so only the ownership check prevents a
    // second charge. The call still returns true, and the name is not listed twice.
    EXPECT_TRUE(dog.Unlock());
    EXPECT_EQ(data.Coins, 150);
    EXPECT_EQ(data.UnlockedPlayers, (std::optional<std::vector<std::string>>{{"DOG"}}));
}

TEST_F(CharacterTest, DieDeactivatesTheNodeAndLosesEvenOutsideALevel) {
    auto& manager = scene.createNode("Game").addComponent<GameManager>();
    for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"})
        manager.states.push_back(&scene.createNode(n).addComponent<NamedState>(n));
    Character& dog = addCharacter("Dog", 0);
    scene.start();
    ASSERT_EQ(manager.CurrentState->GetName(), "Loadout");

    // The manager is still in Loadout and no level is running, yet the death switches it straight
    // to GameOver.
    dog.Die();
    EXPECT_FALSE(dog.node().activeSelf());
    EXPECT_EQ(manager.CurrentState->GetName(), "GameOver");
}
