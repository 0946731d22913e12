/*
 * Checks the GameManager's state stack, its colour lookup and its rule of one instance per scene.
 * NamedState components write their Enter and Exit calls, with the other state's name, to the
 * shared g_calls, so a test can compare the exact order of transitions. The fixture builds a
 * manager with four states but does not start the scene, which lets a test change fields or add a
 * second manager first. The PersistentSingleton tests build their own scenes, because they depend
 * on when a scene is created, made current and destroyed.
 */
#include "framework/managers/game_manager.h"

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/log.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
std::vector<std::string> g_calls;

class NamedState : public GameManager::GameState {
public:
    explicit NamedState(std::string n = "") : name(std::move(n)) {}
    COMPONENT_CLONE(NamedState)
    std::string name;
    // The manager passes null when there is no previous state, as on the first Enter, so the name
    // is read only after this check.
    static std::string label(GameState* s) { return s ? s->GetName() : "none"; }
    void Enter(GameState* from) override { g_calls.push_back(name + ".Enter(" + label(from) + ")"); }
    void Exit(GameState* to) override { g_calls.push_back(name + ".Exit(" + label(to) + ")"); }
    void Tick() override {}
    std::string GetName() const override { return name; }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        SceneNode& root = scene.createNode("Game");
        gm = &root.addComponent<GameManager>();
        // The order matters: the manager starts in the first entry, Loadout. Each state sits on a
        // node of its own and the manager holds just its address.
        for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"})
            gm->states.push_back(&scene.createNode(n).addComponent<NamedState>(n));
    }
    Scene scene;
    GameManager* gm = nullptr;
};
}  // namespace

TEST_F(GameManagerTest, FreshStartEntersTheFirstStateOnceWithNoPrevious) {
    scene.start();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Loadout.Enter(none)"}));
    EXPECT_EQ(gm->CurrentState, gm->states[0]);
    EXPECT_FALSE(gm->IsGameInProgress());
    EXPECT_EQ(gm->StateStack().size(), 1u);
    // The back pointer is set in every listed state, not just in the one that was entered.
    for (GameManager::GameState* s : gm->states) EXPECT_EQ(s->manager, gm);
    EXPECT_EQ(GameManager::Instance(), gm);
}

TEST_F(GameManagerTest, SwitchExitsTheTopBeforeEnteringTheNewStateAndKeepsTheDepth) {
    scene.start();
    g_calls.clear();
    gm->SwitchState("GameInProgress");
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Loadout.Exit(GameInProgress)", "GameInProgress.Enter(Loadout)"}));
    EXPECT_TRUE(gm->IsGameInProgress());
    EXPECT_EQ(gm->StateStack().size(), 1u);
    g_calls.clear();
    // Switching to the state already on top is not skipped: it exits and enters again, with itself
    // as the other state.
    gm->SwitchState("GameInProgress");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"GameInProgress.Exit(GameInProgress)",
                                                 "GameInProgress.Enter(GameInProgress)"}));
}

TEST_F(GameManagerTest, UnknownNamesAndSinglePopsAreLoggedAndChangeNothing) {
    scene.start();
    g_calls.clear();
    LogCapture log;
    gm->SwitchState("Paused");
    gm->PushState("Paused");
    // Only the starting state is on the stack, and popping it would leave the manager without one,
    // so the call is refused with an error.
    gm->PopState();
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Can't find the state named Paused",
                                                      "Can't find the state named Paused",
                                                      "Can't pop states, only one in stack."}));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(gm->CurrentState->GetName(), "Loadout");
    EXPECT_EQ(gm->StateStack().size(), 1u);
}

TEST_F(GameManagerTest, PushAndPopLayerStatesWithoutChangingTheCurrentOne) {
    scene.start();
    g_calls.clear();
    gm->PushState("GameInProgress");
    // CurrentState stays at Loadout although GameInProgress is now on top of the stack, and
    // IsGameInProgress() follows CurrentState, not the top.
    EXPECT_EQ(gm->CurrentState->GetName(), "Loadout");
    EXPECT_FALSE(gm->IsGameInProgress());
    gm->PopState();
    // The first two calls come from the push and the last two from the pop. Loadout is therefore
    // exited when it is covered and entered again when it is uncovered, although CurrentState
    // never changed.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Loadout.Exit(GameInProgress)", "GameInProgress.Enter(Loadout)",
                                        "GameInProgress.Exit(Loadout)", "Loadout.Enter(GameInProgress)"}));
    EXPECT_EQ(gm->StateStack().size(), 1u);
}

TEST_F(GameManagerTest, ReactivationRestartsAtTheFirstStateWithoutExitingTheCurrent) {
    scene.start();
    gm->SwitchState("Win");
    // Cleared after the switch, so an Exit of Win during the deactivation or the restart would
    // show up in the list.
    g_calls.clear();
    gm->node().setActive(false);
    gm->node().setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Loadout.Enter(none)"}));
    EXPECT_EQ(gm->CurrentState->GetName(), "Loadout");
}

TEST_F(GameManagerTest, ByteColoursAreDividedBy255AndBadIndicesAreReported) {
    // Becomes entry 0. Its green byte of 128 must read as 128 / 255, about 0.502, where dividing
    // by 256 would give exactly 0.5.
    gm->ColorTextureMappings.push_back({ColorRGBA(1, 0, 0, 1), ColorBytes{255, 128, 0, 255}, nullptr});
    const ColorRGBA c = gm->GetByteColor(0);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    LogCapture log;
    // Entry 0 is the only mapping, so index 3 is out of range and must be logged.
    gm->GetColor(3);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(GameManagerTest, RequestsItsFrameRateAtBegin) {
    // Set before the first frame, because that frame is what runs the manager's begin.
    gm->TargetFrameRate = 45;
    scene.frame(0.01f);
    EXPECT_EQ(scene.service<Application>().targetFrameRate(), 45);
}

TEST_F(GameManagerTest, ASecondManagerDestroysItsOwnNode) {
    SceneNode& other = scene.createNode("Other");
    other.addComponent<GameManager>();
    scene.start();
    // The duplicate's node is only marked at this point; it stays in the scene until
    // flushDestroyed().
    EXPECT_TRUE(other.isPendingDestroy());
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_TRUE(gm->node().isPersistent());
    scene.flushDestroyed();
    EXPECT_EQ(scene.findNode("Other"), nullptr);
    EXPECT_EQ(GameManager::Instance(), gm);
}

// A duplicate sharing the states (a second copy of the same scene's managers) must not take them
// over on its way out, whether it comes with the scene or is added during play.
TEST_F(GameManagerTest, ASecondManagerSharingTheStatesLeavesThemToTheFirst) {
    for (const bool addedDuringPlay : {false, true}) {
        SCOPED_TRACE(addedDuringPlay ? "added during play" : "built with the scene");
        g_calls.clear();
        Scene fresh;
        auto& first = fresh.createNode("Game").addComponent<GameManager>();
        for (const char* n : {"Loadout", "GameInProgress"})
            first.states.push_back(&fresh.createNode(n).addComponent<NamedState>(n));
        // Both managers hold the same state pointers, so a duplicate that began normally would
        // enter Loadout a second time and point the states' manager at itself.
        auto addDuplicate = [&] {
            auto& second = fresh.createNode("Other").addComponent<GameManager>();
            second.states = first.states;
        };
        if (!addedDuringPlay) addDuplicate();
        fresh.start();
        fresh.frame(0.02f);
        // Here the first manager has already entered Loadout and run a frame, whereas in the other
        // round both managers go through the same start.
        if (addedDuringPlay) addDuplicate();
        fresh.frame(0.02f);
        EXPECT_EQ(fresh.findNode("Other"), nullptr);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"Loadout.Enter(none)"})) << "entered once, by the first";
        for (GameManager::GameState* state : first.states) EXPECT_EQ(state->manager, &first);
        // The first manager must still be able to drive the shared states after the duplicate has
        // gone.
        first.SwitchState("GameInProgress");
        EXPECT_EQ(first.CurrentState->GetName(), "GameInProgress");
    }
}

TEST(PersistentSingleton, InstanceFindsTheSceneComponentBeforeItsCreateAndMakesOneWhenNone) {
    {
        Scene scene;
        auto& gm = scene.createNode("Game").addComponent<GameManager>();
        // The scene has not started, so the manager has not registered itself yet and Instance()
        // has to find it by searching the scene.
        EXPECT_EQ(GameManager::Instance(), &gm);
        EXPECT_FALSE(gm.node().isPersistent()) << "found by search: registered, not marked";
    }
    EXPECT_FALSE(GameManager::HasInstance()) << "tearing a scene down forgets its singletons";
    Scene scene;
    LogCapture log;  // the made manager has no states and says so
    scene.start();
    GameManager* made = GameManager::Instance();
    ASSERT_NE(made, nullptr);
    // The scene was empty, so the one root is the node made to carry the new manager.
    EXPECT_EQ(scene.roots().size(), 1u);
}

TEST(PersistentSingleton, EachSceneKeepsItsOwnInstanceAndItsOwnHooksSeeIt) {
    Scene first;
    auto& firstManager = first.createNode("Game").addComponent<GameManager>();
    Scene second;
    auto& secondManager = second.createNode("Game").addComponent<GameManager>();
    LogCapture log;  // neither manager has states
    // The second scene is the current one by now, so the first manager's hooks must look in their
    // own scene rather than in the current one.
    first.start();
    second.start();
    EXPECT_FALSE(second.findNode("Game")->isPendingDestroy())
        << "a manager of another scene is not a second instance";
    EXPECT_EQ(GameManager::Instance(), &secondManager) << "the newest scene is current";
    {
        // Makes the first scene current until the closing brace; after that the second one is
        // current again.
        Scene::Scope scope(first);
        EXPECT_EQ(GameManager::Instance(), &firstManager);
    }
    // This scene is already running, so the extra manager is refused as soon as it is added,
    // without waiting for a frame.
    second.createNode("Late").addComponent<GameManager>();
    EXPECT_TRUE(second.findNode("Late")->isPendingDestroy());
    EXPECT_EQ(first.services().lent<GameManager>(), &firstManager);
}
