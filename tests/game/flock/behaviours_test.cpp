#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/flock/behaviours/alingment.h"
#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/cohesion.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/behaviours/flockmate_cohesion.h"
#include "game/flock/behaviours/obstacle_behacior.h"
#include "game/flock/behaviours/player_filter.h"
#include "game/flock/behaviours/stay_in.h"
#include "game/flock/behaviours/stay_in_radius.h"
#include "game/flock/behaviours/steered_cohesion.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/smooth_damp.h"

namespace {
// The defaults describe a node without a role, so a case spells out only the leading fields it
// needs, in this order.
struct Entry {
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    const char* tag = "Untagged";
    const char* layer = "Default";
};

// An agent, a flock and context nodes laid out for one call; no frame runs.
class BehaviourTest : public ::testing::Test {
protected:
    BehaviourTest() {
        agent = &scene.createNode("Agent").addComponent<FlockAgent>();
        flock = &scene.createNode("Flock").addComponent<Flock>();
        scene.clock().deltaTime = 0.02f;
    }
    // The nodes come back in the order of the entries, which matters where a later entry wins over
    // an earlier one.
    std::vector<SceneNode*> context(const std::vector<Entry>& entries) {
        std::vector<SceneNode*> out;
        for (const Entry& e : entries) {
            SceneNode& n = scene.createNode("Entry");
            n.setWorldPosition(e.position);
            n.setForward(e.forward);
            n.setTag(e.tag);
            n.setLayer(Layers::of(scene).index(e.layer));
            out.push_back(&n);
        }
        return out;
    }
    Vec3 move(FlockBehavior& behaviour, const Vec3& at, const std::vector<Entry>& entries) {
        agent->node().setWorldPosition(at);
        return behaviour.CalculateMove(*agent, context(entries), *flock);
    }

    Scene scene;
    FlockAgent* agent = nullptr;
    Flock* flock = nullptr;
};

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

const Vec3 kOrigin(0, 0, 0);
}  // namespace

TEST_F(BehaviourTest, ContextFormulas) {
    Alingment alingment;
    Avoidance avoidance;
    Avoidance wideAvoidance;
    wideAvoidance.SquareAvoidanceRadius = 2;
    Cohesion cohesion;
    FlockmateCohesion flockmates;
    EscapeBehavior escape;
    ObstacleBehacior obstacle;
    const struct {
        const char* what;
        FlockBehavior* behaviour;
        Vec3 at;
        std::vector<Entry> entries;
        Vec3 expected;
    } cases[] = {
        {"alingment of nothing", &alingment, kOrigin, {}, {0, 0, 0}},
        {"alingment averages forward axes",
         &alingment,
         kOrigin,
         {{{3, 0, 0}, {0, 0, 1}}, {{5, 0, 5}, {1, 0, 0}}},
         {0.5f, 0, 0.5f}},
        {"avoidance of nothing", &avoidance, kOrigin, {}, {0, 0, 0}},
        {"avoidance counts the near entry only",
         &avoidance,
         kOrigin,
         {{{0.5f, 0, 0}}, {{2, 0, 0}}},
         {-0.5f, 0, 0}},
        {"avoidance ignores the radius itself", &avoidance, kOrigin, {{{1, 0, 0}}}, {0, 0, 0}},
        {"avoidance compares the distance, not its square",
         &wideAvoidance,
         kOrigin,
         {{{0, 0, 1.5f}}},
         {0, 0, -1.5f}},
        {"avoidance averages over the counted entries",
         &avoidance,
         {1, 0, 1},
         {{{1.5f, 0, 1}}, {{1, 0, 0.5f}}, {{9, 0, 9}}},
         {-0.25f, 0, 0.25f}},
        {"cohesion of nothing", &cohesion, kOrigin, {}, {0, 0, 0}},
        {"cohesion towards one entry", &cohesion, kOrigin, {{{1, 0, 0}}}, {1, 0, 0}},
        {"cohesion towards the centre", &cohesion, {1, 0, 1}, {{{3, 0, 1}}, {{1, 0, 5}}}, {1, 0, 2}},
        {"cohesion counts the dog like a sheep",
         &cohesion,
         kOrigin,
         {{{2, 0, 0}}, {{0, 0, 4}, {0, 0, 1}, "Player"}},
         {1, 0, 2}},
        {"flockmate cohesion leaves the dog out",
         &flockmates,
         kOrigin,
         {{{2, 0, 0}}, {{0, 0, 4}, {0, 0, 1}, "Player"}, {{4, 0, 2}}},
         {3, 0, 1}},
        {"flockmate cohesion with only the dog near",
         &flockmates,
         {1, 0, 1},
         {{{0, 0, 4}, {0, 0, 1}, "Player"}},
         {0, 0, 0}},
        {"escape from nobody", &escape, kOrigin, {{{1, 0, 0}}}, {0, 0, 0}},
        {"escape from the later dog, near",
         &escape,
         kOrigin,
         {{{4, 0, 4}, {0, 0, 1}, "Player"}, {{0, 0, 0.5f}, {0, 0, 1}, "Player"}, {{2, 0, 0}}},
         {0, 0, -0.5f}},
        {"escape grows with the distance", &escape, kOrigin, {{{0, 0, 3}, {0, 0, 1}, "Player"}}, {0, 0, -3}},
        {"obstacles ignore the dog",
         &obstacle,
         kOrigin,
         {{{1, 0, 0}, {0, 0, 1}, "Obstacle"}, {{0, 0, 2}, {0, 0, 1}, "Player"}},
         {-1, 0, 0}},
    };
    for (const auto& c : cases) expectNear(move(*c.behaviour, c.at, c.entries), c.expected, c.what);
}

TEST_F(BehaviourTest, FieldBounds) {
    StayIn stayIn;
    // Outside the bounds the move blends from Center minus position towards the position. With a
    // frame time of 0.5 the position cancels out and half of Center is left, so both such cases
    // expect (0.5, 0, 0.5).
    StayIn pulling;
    pulling.Smoothness = 1;
    pulling.Center = Vec3(1, 0, 1);
    // Nothing happens up to 0.9 of the radius. Beyond that, the way back to the centre is scaled
    // by the square of distance over radius: (18, 0, 24) is 30 away, twice 15, so the result is
    // four times (-18, 0, -24).
    StayInRadius radius;
    const struct {
        const char* what;
        FlockBehavior* behaviour;
        Vec3 at;
        float dt;
        Vec3 expected;
    } cases[] = {
        {"stay in, inside: the position times the frame time", &stayIn, {10, 0, 5}, 0.02f, {0.2f, 0, 0.1f}},
        {"stay in, x 15 is inside", &pulling, {15, 0, 0}, 0.5f, {7.5f, 0, 0}},
        // a = (1, 0, 1) - p = (-14.01, 0, 1); a + (p - a) * 0.5
        {"stay in, x 15.01 is outside", &pulling, {15.01f, 0, 0}, 0.5f, {0.5f, 0, 0.5f}},
        {"stay in, z beyond -15 is outside", &pulling, {0, 0, -16}, 0.5f, {0.5f, 0, 0.5f}},
        {"stay in, the frame time is clamped to 1", &pulling, {0, 0, 20}, 3, {0, 0, 20}},
        {"stay in radius, 0.9 of the radius", &radius, {13.5f, 0, 0}, 0.02f, {0, 0, 0}},
        {"stay in radius, at the radius", &radius, {0, 0, 15}, 0.02f, {0, 0, -15}},
        {"stay in radius, twice the radius", &radius, {18, 0, 24}, 0.02f, {-72, 0, -96}},
    };
    for (const auto& c : cases) {
        // Overrides the fixture's 0.02 for this case.
        scene.clock().deltaTime = c.dt;
        // Each case also gets a dog at the origin, which must not change the result.
        expectNear(move(*c.behaviour, c.at, {{{0, 0, 0}, {0, 0, 1}, "Player"}}), c.expected, c.what);
    }
}

TEST_F(BehaviourTest, SteeredCohesionSharesOneSmoothingStateAcrossAgents) {
    SteeredCohesion steered;
    EXPECT_EQ(move(steered, kOrigin, {}), Vec3(0, 0, 0));
    EXPECT_EQ(steered.CurrentVelocity(), Vec3(0, 0, 0)) << "an empty context leaves the state alone";

    // Follows the behaviour's inner velocity: smoothDamp updates it in place, so the second
    // expected value builds on the first.
    Vec3 velocity(0, 0, 0);
    const Vec3 first = move(steered, kOrigin, {{{4, 0, 0}}});
    // Smoothing runs from the agent's forward axis to the offset of the context's centre, not from
    // its position.
    expectNear(first, smoothDamp(Vec3(0, 0, 1), Vec3(4, 0, 0), velocity, 0.5f, 0.02f), "first call");

    // Another agent of another flock, facing +x: it continues from the velocity the first left.
    FlockAgent& other = scene.createNode("Other").addComponent<FlockAgent>();
    other.node().setForward(Vec3(1, 0, 0));
    // A state kept per agent would start this call from zero velocity and miss the expected value.
    const Vec3 second = steered.CalculateMove(other, context({{{0, 0, 2}}}), *flock);
    expectNear(second, smoothDamp(Vec3(1, 0, 0), Vec3(0, 0, 2), velocity, 0.5f, 0.02f), "second call");
    expectNear(steered.CurrentVelocity(), velocity, "shared state");
}

TEST_F(BehaviourTest, CompositeAddsEachResultAtFullLengthTimesItsWeight) {
    Cohesion cohesion;
    EscapeBehavior escape;
    CompositeBehavior empty;
    CompositeBehavior weighted;
    // The null entry is skipped but keeps its place in the pairing: escape must get the weight 2,
    // not the 5 beside the gap.
    weighted.Behaviors = {&cohesion, nullptr, &escape};
    weighted.Weight = {1, 5, 2};
    const std::vector<Entry> entries = {{{1, 0, 0}}, {{0, 0, 3}, {0, 0, 1}, "Player"}};
    EXPECT_EQ(move(empty, kOrigin, entries), Vec3(0, 0, 0));
    // cohesion (0.5, 0, 1.5) + 2 × escape (0, 0, -3)
    expectNear(move(weighted, kOrigin, entries), Vec3(0.5f, 0, -4.5f), "cohesion + 2 escape");

    CompositeBehavior shortWeights;
    shortWeights.Behaviors = {&cohesion, &escape};
    // One weight for two behaviours. Only cohesion counts, (0.5, 0, 1.5) times 2; any share of
    // escape would pull z below 3.
    shortWeights.Weight = {2};
    LogCapture log;
    expectNear(move(shortWeights, kOrigin, entries), Vec3(1, 0, 3), "the unweighted behaviour is left out");
    // Called again only to show that the error is not repeated.
    move(shortWeights, kOrigin, entries);
    EXPECT_EQ(log.errors().size(), 1u) << "said once per asset";
}

TEST_F(BehaviourTest, PlayerFilterKeepsTheEntriesOnItsLayersInOrder) {
    // The third entry is on the Player layer without the tag, so a filter that went by tag would
    // lose it.
    const std::vector<SceneNode*> origin = context({{{1, 0, 0}, {0, 0, 1}, "Player", "Player"},
                                                    {{2, 0, 0}},
                                                    {{3, 0, 0}, {0, 0, 1}, "Untagged", "Player"}});
    PlayerFilter filter;
    EXPECT_TRUE(filter.Filter(*agent, origin).empty()) << "empty mask";
    filter.PlayerMask = Layers::of(scene).named("Player");
    // The result holds the same pointers in their old order, and the list passed in keeps its
    // three entries.
    EXPECT_EQ(filter.Filter(*agent, origin), (std::vector<SceneNode*>{origin[0], origin[2]}));
    EXPECT_EQ(origin.size(), 3u);
}
