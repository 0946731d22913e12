/*
 * Checks which hooks a Scene calls on its components, in what order and when: create, activate,
 * begin, tick, late tick, deactivate and destroy, and the pause and quit notices. Recorder writes
 * what it receives to the shared g_events, and most expectations compare whole sequences, so a
 * missing, extra or misplaced hook fails. Hooks begin with start(), or with the first frame if
 * start() was not called. Other tests cover cloning with its references, poses under parents, and
 * which scene is current while hooks run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace {
// Shared by the recorders of a test. Tests interested in later hooks clear it after their setup.
std::vector<std::string> g_events;

// Appends "<name>.<hook>" on every hook.
class Recorder : public Component {
public:
    explicit Recorder(std::string name = "r") : name(std::move(name)) {}
    COMPONENT_CLONE(Recorder)
    std::string name;
    int ticks = 0;
    void onCreate() override { g_events.push_back(name + ".create"); }
    void onActivate() override { g_events.push_back(name + ".activate"); }
    void onDeactivate() override { g_events.push_back(name + ".deactivate"); }
    void onBegin() override { g_events.push_back(name + ".begin"); }
    void tick() override {
        ++ticks;
        g_events.push_back(name + ".tick");
    }
    void lateTick() override { g_events.push_back(name + ".late"); }
    void onDestroy() override { g_events.push_back(name + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    Scene scene;
};

// Picks the events that end in the suffix and keeps their order: ".tick" turns a.tick, a.late into
// a.tick. The length test has to come first, since the subtraction would wrap around for an event
// shorter than the suffix.
std::vector<std::string> only(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& e : g_events)
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}
}  // namespace

TEST_F(LifecycleTest, StartRunsEveryCreateBeforeAnyActivate) {
    scene.createNode("a").addComponent<Recorder>("a");
    SceneNode& b = scene.createNode("b");
    b.addComponent<Recorder>("b");
    scene.createNode("c", &b).addComponent<Recorder>("c");
    EXPECT_TRUE(g_events.empty()) << "no hooks before start";
    // Start goes over the components twice, so an onActivate can count on the others having been
    // created. Within each pass they come in the order they were added.
    scene.start();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.create", "b.create", "c.create", "a.activate",
                                                  "b.activate", "c.activate"}));
}

TEST_F(LifecycleTest, ComponentsOnInactiveNodesAreCreatedButNotActivated) {
    SceneNode& n = scene.createNode("n");
    n.setActive(false);
    auto& r = n.addComponent<Recorder>("n");
    scene.start();
    // An inactive node still gets its create hook; activate, begin and ticks wait until it goes
    // live.
    EXPECT_EQ(g_events, (std::vector<std::string>{"n.create"}));
    scene.frame(0.1f);
    EXPECT_EQ(r.ticks, 0);
    n.setActive(true);
    scene.frame(0.1f);
    EXPECT_EQ(only(".begin").size(), 1u);
    EXPECT_EQ(r.ticks, 1);
}

TEST_F(LifecycleTest, LivenessHooksFireOnEveryChangeAndOnlyThen) {
    SceneNode& parent = scene.createNode("p");
    SceneNode& child = scene.createNode("c", &parent);
    auto& r = child.addComponent<Recorder>("c");
    scene.start();
    g_events.clear();

    parent.setActive(false);  // child inactive in hierarchy
    child.setActive(false);   // no change of liveness
    parent.setActive(true);   // child still inactive itself
    child.setActive(true);    // live again
    r.setEnabled(false);
    r.setEnabled(false);
    r.setEnabled(true);
    // Seven calls give four events: a hook fires when the component as a whole goes live or stops
    // being live, not when one of the flags behind that changes.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"c.deactivate", "c.activate", "c.deactivate", "c.activate"}));
}

TEST_F(LifecycleTest, BeginRunsOnceBeforeFirstTickAndOnlyLiveComponentsTick) {
    auto& a = scene.createNode("a").addComponent<Recorder>("a");
    auto& b = scene.createNode("b").addComponent<Recorder>("b");
    b.setEnabled(false);
    // Start was not called, so the first frame has to start the scene itself.
    scene.frame(0.1f);
    a.setEnabled(false);
    // Off and on again between frames: the component goes live a second time, but its begin must
    // not run again.
    a.setEnabled(true);
    scene.frame(0.1f);
    EXPECT_EQ(only(".begin"), (std::vector<std::string>{"a.begin"}));
    EXPECT_EQ(a.ticks, 2);
    EXPECT_EQ(b.ticks, 0);
}

namespace {
class Spawning : public Component {
public:
    COMPONENT_CLONE(Spawning)
    Recorder* spawned = nullptr;
    void tick() override {
        if (spawned) return;
        // Adds a component while the tick loop is running. The loop must not go on to it in this
        // frame.
        spawned = &node().scene().createNode("late").addComponent<Recorder>("late");
    }
};
}  // namespace

TEST_F(LifecycleTest, ComponentAddedDuringTickIsCreatedAtOnceAndTicksFirstNextFrame) {
    auto& s = scene.createNode("s").addComponent<Spawning>();
    scene.frame(0.1f);
    ASSERT_NE(s.spawned, nullptr);
    // Create and activate run inside createNode and addComponent, before the spawning tick
    // returns. Begin is missing because it waits for the first tick, a frame later.
    EXPECT_EQ(g_events, (std::vector<std::string>{"late.create", "late.activate"}));
    EXPECT_EQ(s.spawned->ticks, 0);
    scene.frame(0.1f);
    EXPECT_EQ(s.spawned->ticks, 1);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    SceneNode& n = scene.createNode("n");
    n.addComponent<Recorder>("n");
    scene.createNode("child", &n).addComponent<Recorder>("k");
    scene.frame(0.1f);
    g_events.clear();
    scene.destroy(n);
    EXPECT_TRUE(n.isPendingDestroy());
    // A node pending destruction can still be found and gets one more full frame of hooks.
    EXPECT_NE(scene.findNode("n"), nullptr);
    scene.frame(0.1f, [&] { g_events.push_back("render"); });
    // Deactivation goes from parent to child, destruction from child to parent, so a child's
    // onDestroy runs before its parent's. Both come after the render callback.
    EXPECT_EQ(g_events, (std::vector<std::string>{"n.tick", "k.tick", "n.late", "k.late", "render",
                                                  "n.deactivate", "k.deactivate", "k.destroy", "n.destroy"}));
    EXPECT_EQ(scene.findNode("n"), nullptr);
    EXPECT_EQ(scene.findNode("child"), nullptr);
    g_events.clear();
    scene.frame(0.1f);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(LifecycleTest, FrameRunsTicksThenLateTicksAndClampsLongFrames) {
    scene.createNode("a").addComponent<Recorder>("a");
    scene.createNode("b").addComponent<Recorder>("b");
    scene.start();
    g_events.clear();
    scene.frame(5.0f);
    // Both begins come before the first tick, so a tick can rely on the other component having
    // begun.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"a.begin", "b.begin", "a.tick", "b.tick", "a.late", "b.late"}));
    // The 5 s frame is cut to a third of a second, which limits how far one long frame can carry
    // the game.
    EXPECT_FLOAT_EQ(scene.clock().deltaTime, 1.0f / 3.0f);
}

namespace {
class Stepper : public Component {
public:
    COMPONENT_CLONE(Stepper)
    int steps = 0;
    float stepDt = 0;
    void physicsTick() override {
        ++steps;
        // Within a physics step deltaTime() gives the fixed step; the test also checks that the
        // clock shows the frame's own time again afterwards.
        stepDt = deltaTime();
    }
};
}  // namespace

TEST_F(LifecycleTest, FixedStepsOfTwoHundredthsFollowAccumulatedTime) {
    auto& s = scene.createNode("s").addComponent<Stepper>();
    for (int i = 0; i < 60; ++i) scene.frame(1.0f / 60.0f);
    // 60 frames of 1/60 s add up to 1 s, or 50 steps of 0.02 s. A frame is shorter than a step, so
    // the left-over time must carry over and some frames run no step.
    EXPECT_EQ(s.steps, 50);
    EXPECT_FLOAT_EQ(s.stepDt, 0.02f);
    EXPECT_FLOAT_EQ(scene.clock().deltaTime, 1.0f / 60.0f);
}

namespace {
class Holder : public Component {
public:
    COMPONENT_CLONE(Holder)
    Ref<SceneNode> childRef;
    Ref<SceneNode> outsideRef;
    Ref<Recorder> recorderRef;
    std::vector<Ref<SceneNode>> list;
    // Cloning finds the references to redirect through this visit, so each Ref member, and the
    // vector of them, has to be passed on.
    void visitReferences(ReferenceVisitor& v) override {
        v(childRef);
        v(outsideRef);
        v(recorderRef);
        v(list);
    }
};
}  // namespace

TEST_F(LifecycleTest, CloneRemapsReferencesIntoItsOwnHierarchy) {
    SceneNode& outside = scene.createNode("outside");
    SceneNode& tpl = scene.createTemplate("Sheep");
    // Parented to the template, so the body is cloned with it; the outside node is not.
    SceneNode& body = scene.createNode("Body", &tpl);
    auto& rec = body.addComponent<Recorder>("tpl");
    auto& holder = tpl.addComponent<Holder>();
    holder.childRef = &body;
    holder.outsideRef = &outside;
    holder.recorderRef = &rec;
    holder.list = {&body, &outside};
    scene.start();
    EXPECT_TRUE(g_events.empty()) << "templates get no hooks";

    SceneNode& clone = scene.instantiate(tpl);
    EXPECT_EQ(clone.name(), "Sheep(Clone)");
    auto* h = clone.getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    SceneNode* cloneBody = clone.child(0);
    EXPECT_EQ(h->childRef, cloneBody);
    EXPECT_NE(h->childRef, &body);
    // The target is not part of what was cloned, so the copy keeps pointing at the original.
    EXPECT_EQ(h->outsideRef, &outside);
    EXPECT_EQ(h->recorderRef, cloneBody->getComponent<Recorder>());
    // References in a vector are redirected one by one: the body becomes the clone's body and the
    // outside node stays.
    EXPECT_EQ(pointersOf(h->list), (std::vector<SceneNode*>{cloneBody, &outside}));
    // The scene is already running, so instantiate calls the hooks at once. The copied name is why
    // they read "tpl" although they come from the clone.
    EXPECT_EQ(g_events, (std::vector<std::string>{"tpl.create", "tpl.activate"}));

    scene.frame(0.1f);
    EXPECT_EQ(rec.ticks, 0) << "the template never ticks";
    EXPECT_EQ(cloneBody->getComponent<Recorder>()->ticks, 1);
}

TEST_F(LifecycleTest, CloneOfInactiveSourceStaysInactive) {
    SceneNode& tpl = scene.createTemplate("Coin");
    tpl.setActive(false);
    tpl.addComponent<Recorder>("coin");
    scene.start();
    // The given pose applies even though the clone is inactive, and so does the create hook
    // checked below.
    SceneNode& c = scene.instantiate(tpl, Vec3(1, 2, 3), identityQuat());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(c.worldPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(g_events, (std::vector<std::string>{"coin.create"}));
}

TEST(SceneTransform, WorldPoseFollowsParentsAndReparentingKeepsIt) {
    Scene scene;
    SceneNode& flock = scene.createNode("flock");
    flock.setLocalPosition(Vec3(10, 0, 5));
    flock.setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));
    SceneNode& agent = scene.createNode("agent", &flock);
    agent.setLocalPosition(Vec3(0, 0, 2));  // 2 along the flock's forward, which faces +x
    // The flock stands at x = 10 and the agent is 2 along its forward axis, which gives 12 in the
    // world.
    EXPECT_NEAR(glm::length(agent.worldPosition() - Vec3(12, 0, 5)), 0, 1e-5f);

    // Has to be turned into a local position through the flock's pose; reading it back must give
    // the same point.
    agent.setWorldPosition(Vec3(0, 1, 0));
    EXPECT_NEAR(glm::length(agent.worldPosition() - Vec3(0, 1, 0)), 0, 1e-5f);
    // Leaving the parent recomputes the local pose, so position and rotation in the world do not
    // jump.
    agent.setParent(nullptr);
    EXPECT_NEAR(glm::length(agent.worldPosition() - Vec3(0, 1, 0)), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(agent.worldRotation(), quatFromEuler(Vec3(0, 90, 0)))), 1, 1e-5f);

    agent.setParent(&flock);
    EXPECT_NEAR(glm::length(agent.worldPosition() - Vec3(0, 1, 0)), 0, 1e-5f);
    agent.setAsFirstSibling();
    EXPECT_EQ(agent.siblingIndex(), 0);
}

TEST(SceneTransform, ParentingUnderOwnDescendantIsRefused) {
    Scene scene;
    LogCapture log;
    SceneNode& a = scene.createNode("a");
    SceneNode& b = scene.createNode("b", &a);
    // Would close a loop of a under b under a. The call must leave the parent unset and log one
    // error.
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST(SceneCurrent, TheNewestLiveSceneIsCurrent) {
    auto first = std::make_unique<Scene>();
    EXPECT_EQ(Scene::current(), first.get());
    {
        Scene second;
        EXPECT_EQ(Scene::current(), &second);
    }
    EXPECT_EQ(Scene::current(), nullptr);
}

namespace {
// Notes which scene is current while its hooks run.
class SeesCurrent : public Component {
public:
    COMPONENT_CLONE(SeesCurrent)
    void onCreate() override { created = Scene::current(); }
    void tick() override { ticked = Scene::current(); }
    void onDestroy() override {
        // Writes to a variable outside the component, because the component is gone when the test
        // looks. It stays null where a test does not ask for it.
        if (destroyedIn) *destroyedIn = Scene::current();
    }
    Scene* created = nullptr;
    Scene* ticked = nullptr;
    Scene** destroyedIn = nullptr;
};
}  // namespace

TEST(SceneCurrent, AnOlderSceneIsCurrentWhileItsOwnStartFrameHooksAndTeardownRun) {
    Scene* destroyedIn = nullptr;
    auto older = std::make_unique<Scene>();
    SeesCurrent& seen = older->createNode("a").addComponent<SeesCurrent>();
    seen.destroyedIn = &destroyedIn;
    // Built second, so it is the current scene between the older one's calls. The older scene
    // therefore has to make itself current while its own hooks run.
    Scene newer;
    older->start();
    older->frame(0.1f);
    EXPECT_EQ(seen.created, older.get());
    EXPECT_EQ(seen.ticked, older.get());
    EXPECT_EQ(Scene::current(), &newer) << "the newest again once the older one's frame is over";
    {
        // Makes the older scene current for this block and puts the former one back at its end.
        Scene::Scope scope(*older);
        EXPECT_EQ(Scene::current(), older.get());
    }
    EXPECT_EQ(Scene::current(), &newer);
    SeesCurrent& late = older->createNode("late").addComponent<SeesCurrent>();
    EXPECT_EQ(late.created, older.get()) << "a hook run from outside any frame sees its own scene";
    // Kept for the comparison below, since the owner holds null after the reset.
    Scene* const olderAddress = older.get();
    older.reset();
    EXPECT_EQ(destroyedIn, olderAddress);
    EXPECT_EQ(Scene::current(), &newer);
}

namespace {
// Destroys its own node in onCreate, as a duplicate singleton does.
class SelfDestroyer : public Recorder {
public:
    using Recorder::Recorder;
    COMPONENT_CLONE(SelfDestroyer)
    void onCreate() override {
        // Logs the create first and then asks for destruction, which is deferred, so the node
        // still exists when this hook returns.
        Recorder::onCreate();
        node().scene().destroy(node());
    }
};
}  // namespace

TEST_F(LifecycleTest, ANodeDestroyedInItsOwnCreateGetsNoFurtherHooks) {
    // The three ways in which a create hook comes to run: at start, on adding to a running scene,
    // and on instantiating a template.
    enum class Made { BeforeStart, DuringPlay, FromTemplate };
    for (const Made made : {Made::BeforeStart, Made::DuringPlay, Made::FromTemplate}) {
        SCOPED_TRACE(static_cast<int>(made));
        g_events.clear();
        Scene fresh;
        Ref<SceneNode> watched;
        // The component that destroys the node is added first, so its sibling and the child's
        // component come after it and must be held back as well.
        auto build = [&](SceneNode& n) {
            n.addComponent<SelfDestroyer>("dup");
            n.addComponent<Recorder>("sibling");
            fresh.createNode("child", &n).addComponent<Recorder>("child");
        };
        // The assignment yields the reference itself, so the new node is watched and built on in
        // one expression.
        if (made == Made::BeforeStart) build(*(watched = &fresh.createNode("dup")));
        SceneNode& tpl = fresh.createTemplate("Dup");
        if (made == Made::FromTemplate) build(tpl);
        fresh.start();
        if (made == Made::DuringPlay) build(*(watched = &fresh.createNode("dup")));
        // Returns a node that is already pending destruction but lives until the frame ends, so
        // the reference is not empty yet.
        if (made == Made::FromTemplate) watched = &fresh.instantiate(tpl);
        ASSERT_TRUE(watched);
        // Counts as inactive at once, which keeps the later hooks away from the node and what
        // hangs below it.
        EXPECT_FALSE(watched->activeInHierarchy());
        // Goes over the live components while the doomed node still exists; the frame after it
        // frees the node.
        fresh.appPause(true);
        fresh.frame(0.1f);
        EXPECT_FALSE(watched) << "freed at the end of the frame";
        for (const char* hook : {".activate", ".begin", ".tick", ".late", ".deactivate"})
            EXPECT_TRUE(only(hook).empty()) << hook;
        // Component, sibling and child each get their destroy hook although none of them was ever
        // activated.
        EXPECT_EQ(only(".destroy").size(), 3u);
    }
}

namespace {
class AppHooks : public Recorder {
public:
    using Recorder::Recorder;
    COMPONENT_CLONE(AppHooks)
    void onAppPause(bool paused) override { g_events.push_back(name + (paused ? ".pause" : ".resume")); }
    void onAppQuit() override { g_events.push_back(name + ".quit"); }
};
}  // namespace

TEST_F(LifecycleTest, PauseAndQuitReachEveryLiveComponentBeforeItsFirstFrame) {
    scene.createNode("ticked").addComponent<AppHooks>("ticked");
    SceneNode& off = scene.createNode("off");
    off.setActive(false);
    off.addComponent<AppHooks>("inactive");
    scene.createNode("disabled").addComponent<AppHooks>("disabled").setEnabled(false);
    scene.start();
    scene.frame(0.1f);
    // Already live through create and activate, but without a begin. The notices must reach it all
    // the same.
    scene.createNode("fresh").addComponent<AppHooks>("fresh");  // no frame yet
    g_events.clear();
    scene.appPause(true);
    scene.appPause(false);
    scene.appQuit();
    // Each notice goes round in the order the components were added. The one on the inactive node
    // and the disabled one hear nothing.
    EXPECT_EQ(g_events, (std::vector<std::string>{"ticked.pause", "fresh.pause", "ticked.resume",
                                                  "fresh.resume", "ticked.quit", "fresh.quit"}));
}
