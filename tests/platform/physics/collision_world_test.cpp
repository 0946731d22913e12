#include "platform/physics/collision_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {

// Fifty steps make one second, which is how the step counts below turn into times.
constexpr float kStep = 0.02f;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Ground whose top face is y = 0.
const Shape kGround = Shape::box(Vec3(0, -0.5f, 0), Vec3(25, 0.5f, 25));

// The shape is given in world coordinates even when a body is attached, so tests pass the same
// position to the body and to its collider. A default BodyHandle means no body, which makes the
// collider static.
ColliderDesc solid(const Shape& shape, BodyHandle body = {}, int layer = 0) {
    ColliderDesc d;
    d.shape = shape;
    d.body = body;
    d.layer = layer;
    return d;
}

ColliderDesc trigger(const Shape& shape, BodyHandle body = {}, int layer = 0) {
    ColliderDesc d = solid(shape, body, layer);
    d.trigger = true;
    return d;
}

BodyDesc bodyAt(const Vec3& p, bool kinematic, bool gravity = true) {
    BodyDesc d;
    d.position = p;
    d.kinematic = kinematic;
    d.useGravity = gravity;
    return d;
}

using EventRow = std::tuple<ContactEventKind, uint32_t, uint32_t>;

// Keeps only the slot index of each handle, which makes expected lists short. Two colliders that
// used the same slot one after the other look alike here, so tests about slot reuse compare whole
// handles instead.
std::vector<EventRow> rows(const std::vector<ContactEvent>& events) {
    std::vector<EventRow> out;
    for (const ContactEvent& e : events) out.emplace_back(e.kind, e.a.index, e.b.index);
    return out;
}

// What the world must answer, computed the slow way from our own record of the colliders.
struct TwinCollider {
    ColliderHandle handle;
    Shape shape;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool alive = true;
    // How many colliders were created before it: queries answer oldest first.
    int born = 0;
};

class CollisionWorldTwin : public testing::Test {
protected:
    Shape randomShape() {
        // Of twenty kinds one is a long thin wall, two are tilted boxes, two are capsules and the
        // remaining fifteen are spheres, the last two sorts gathered in clumps.
        const int kind = rng.rangeInt(0, 20);
        if (kind == 0) {
            return Shape::box(Vec3(rng.rangeFloat(-25, 25), 1, rng.rangeFloat(-25, 25)),
                              Vec3(0.1f, 1, rng.rangeFloat(2, 25)),
                              angleAxis(rng.rangeFloat(0, 180), Vec3(0, 1, 0)));
        }
        if (kind <= 2) {
            const Vec3 c(rng.rangeFloat(-25, 25), rng.rangeFloat(0, 1), rng.rangeFloat(-25, 25));
            return Shape::box(c,
                              Vec3(rng.rangeFloat(0.2f, 2), rng.rangeFloat(0.2f, 2), rng.rangeFloat(0.2f, 2)),
                              quatFromEuler(Vec3(rng.rangeFloat(0, 90), rng.rangeFloat(0, 360), 0)));
        }
        const Vec2 clump = Vec2(rng.rangeInt(-2, 3), rng.rangeInt(-2, 3)) * 8.0f;
        const Vec2 offset = rng.insideUnitCircle() * 5.0f;
        const Vec3 c(clump.x + offset.x, 0.5f, clump.y + offset.y);
        if (kind <= 4) return Shape::capsule(c, c + Vec3(0, 1.5f, 0), 0.4f);
        return Shape::sphere(c, 0.5f);
    }

    void create() {
        TwinCollider t;
        t.shape = randomShape();
        t.layer = rng.rangeInt(0, 5);
        t.trigger = rng.rangeInt(0, 5) == 0;
        t.enabled = rng.rangeInt(0, 10) != 0;
        ColliderDesc d;
        d.shape = t.shape;
        d.layer = t.layer;
        d.trigger = t.trigger;
        d.enabled = t.enabled;
        t.handle = world.createCollider(d);
        t.born = births++;
        ASSERT_TRUE(t.handle.valid());
        if (t.handle.index >= twins.size()) twins.resize(t.handle.index + 1);
        twins[t.handle.index] = t;
    }

    std::vector<ColliderHandle> expectedOverlap(const Vec3& c, float r, uint32_t mask,
                                                QueryTriggers q) const {
        std::vector<ColliderHandle> out;
        const Shape probe = Shape::sphere(c, r);
        for (const TwinCollider& t : twins) {
            if (!t.alive || !t.enabled || !((mask >> t.layer) & 1u)) continue;
            if (t.trigger && q == QueryTriggers::Ignore) continue;
            if (shapesOverlap(probe, t.shape)) out.push_back(t.handle);
        }
        std::sort(out.begin(), out.end(), [&](ColliderHandle a, ColliderHandle b) {
            return twins[a.index].born < twins[b.index].born;
        });
        return out;
    }

    // Triggers are not filtered out, because a ray is expected to hit them like solids.
    std::optional<std::pair<ColliderHandle, float>> expectedRay(const Vec3& o, const Vec3& d,
                                                                float maxDistance, uint32_t mask) const {
        std::optional<std::pair<ColliderHandle, float>> best;
        for (const TwinCollider& t : twins) {
            if (!t.alive || !t.enabled || !((mask >> t.layer) & 1u)) continue;
            const std::optional<ShapeRayHit> hit = raycastShape(t.shape, o, d, maxDistance);
            // The strict comparison keeps the earlier entry on a tie, and entries are in slot
            // order, so the lower handle wins as it must in the world.
            if (hit && (!best || hit->distance < best->second))
                best = std::make_pair(t.handle, hit->distance);
        }
        return best;
    }

    // Runs 150 sphere queries and 150 rays against the current state without changing it, so it
    // can be called between any two rounds of edits.
    void checkQueries() {
        std::vector<ColliderHandle> got;
        for (int q = 0; q < 150; ++q) {
            const Vec3 c(rng.rangeFloat(-30, 30), rng.rangeFloat(0, 1.5f), rng.rangeFloat(-30, 30));
            const float r = rng.rangeInt(0, 10) == 0 ? rng.rangeFloat(3, 12) : 1.5f;
            // Layers run from 0 to 4, so 1 to 31 are the non-empty subsets of them.
            const uint32_t mask = rng.rangeInt(0, 3) == 0 ? kAllLayers : uint32_t(rng.rangeInt(1, 32));
            const QueryTriggers triggers =
                rng.rangeInt(0, 2) == 0 ? QueryTriggers::Include : QueryTriggers::Ignore;
            world.overlapSphere(c, r, mask, got, triggers);
            ASSERT_EQ(got, expectedOverlap(c, r, mask, triggers)) << "query " << q;
        }
        for (int q = 0; q < 150; ++q) {
            const Vec3 o(rng.rangeFloat(-30, 30), rng.rangeFloat(0, 3), rng.rangeFloat(-30, 30));
            // The z component is 1 or -1 before normalising, so the vector cannot be zero.
            const Vec3 d =
                rng.rangeInt(0, 3) == 0
                    ? Vec3(0, -1, 0)
                    : glm::normalize(Vec3(rng.rangeFloat(-1, 1), rng.rangeFloat(-0.3f, 0.1f), 1.0f) *
                                     Vec3(1, 1, rng.rangeInt(0, 2) == 0 ? -1.0f : 1.0f));
            const float maxDistance = rng.rangeFloat(1, 60);
            const uint32_t mask = rng.rangeInt(0, 2) == 0 ? kAllLayers : uint32_t(rng.rangeInt(1, 32));
            const std::optional<RaycastHit> hit = world.raycast(o, d, maxDistance, mask);
            const auto expected = expectedRay(o, d, maxDistance, mask);
            ASSERT_EQ(hit.has_value(), expected.has_value()) << "ray " << q;
            if (!hit) continue;
            // The world renormalises the direction, which moves grazing hits by a few ulps.
            ASSERT_NEAR(hit->distance, expected->second, 1e-3f) << "ray " << q;
            // When the distances differ in their last bits, two nearly tied colliders may swap
            // places, so the identity of the hit is compared on exact equality alone.
            if (hit->distance != expected->second) continue;
            // On equal distances both keep the lower handle.

            ASSERT_EQ(hit->collider, expected->first) << "ray " << q;
            ASSERT_TRUE(approxEqual(hit->point, o + d * hit->distance));
        }
    }

    Random rng{4242};
    CollisionWorld world;
    std::vector<TwinCollider> twins;
    int births = 0;
};

TEST_F(CollisionWorldTwin, QueriesAgreeWithBruteForceThroughMovesAndSlotReuse) {
    for (int i = 0; i < 700; ++i) create();
    checkQueries();
    for (int round = 0; round < 4; ++round) {
        // Each edit is made to the record and to the world in the same branch. One action in
        // twelve destroys, one toggles, one changes the layer and the other nine nudge the
        // collider by at most 0.2 on x and z.
        for (TwinCollider& t : twins) {
            if (!t.alive) continue;
            const int action = rng.rangeInt(0, 12);
            if (action == 0) {
                world.destroyCollider(t.handle);
                t.alive = false;
            } else if (action == 1) {
                t.enabled = !t.enabled;
                world.setEnabled(t.handle, t.enabled);
            } else if (action == 2) {
                t.layer = rng.rangeInt(0, 5);
                world.setLayer(t.handle, t.layer);
            } else {
                t.shape.center += Vec3(rng.rangeFloat(-0.2f, 0.2f), 0, rng.rangeFloat(-0.2f, 0.2f));
                world.setColliderShape(t.handle, t.shape);
            }
        }
        // Creation waits until the loop over twins has ended, because create() may resize that
        // vector and invalidate the reference in use. About 58 of 700 colliders are destroyed in a
        // first round, so these 40 can land in freed slots.
        for (int i = 0; i < 40; ++i) create();
        checkQueries();
    }
}

TEST(CollisionWorldQueries, OverlapOrderIsCreationOrderAndTriggersAreOptional) {
    CollisionWorld world;
    std::vector<ColliderHandle> made;
    // Created far to near, so any order by position would differ from handle order.
    for (int i = 0; i < 5; ++i)
        made.push_back(world.createCollider(solid(Shape::sphere(Vec3(1.0f - i * 0.2f, 0, 0), 0.5f))));
    const ColliderHandle zone = world.createCollider(trigger(Shape::box(Vec3(0), Vec3(2))));
    std::vector<ColliderHandle> out;
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out);
    std::vector<ColliderHandle> expected = made;
    expected.push_back(zone);
    EXPECT_EQ(out, expected);
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out, QueryTriggers::Ignore);
    EXPECT_EQ(out, made);
    world.setEnabled(made[2], false);
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out, QueryTriggers::Ignore);
    EXPECT_EQ(out, (std::vector<ColliderHandle>{made[0], made[1], made[3], made[4]}));

    // A collider made later takes the lowest free slot but still comes after the older ones, so
    // what was destroyed before does not change whom a query meets first.
    world.destroyCollider(made[0]);
    world.destroyCollider(made[1]);
    const ColliderHandle late = world.createCollider(solid(Shape::sphere(Vec3(0.1f, 0, 0), 0.5f)));
    ASSERT_LT(late.index, made[3].index);
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out, QueryTriggers::Ignore);
    EXPECT_EQ(out, (std::vector<ColliderHandle>{made[3], made[4], late}));

    // Once the late one is gone, slot order is creation order again; the next one in a low slot
    // must not be taken for the oldest.
    world.destroyCollider(late);
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out, QueryTriggers::Ignore);
    EXPECT_EQ(out, (std::vector<ColliderHandle>{made[3], made[4]}));
    const ColliderHandle later = world.createCollider(solid(Shape::sphere(Vec3(0.2f, 0, 0), 0.5f)));
    ASSERT_LT(later.index, made[3].index);
    world.overlapSphere(Vec3(0), 1.5f, kAllLayers, out, QueryTriggers::Ignore);
    EXPECT_EQ(out, (std::vector<ColliderHandle>{made[3], made[4], later}));
}

TEST(CollisionWorldQueries, DownwardRayFindsGroundOnItsLayerOnly) {
    CollisionWorld world;
    const int walkable = 6;
    const ColliderHandle ground = world.createCollider(solid(kGround, {}, walkable));
    world.createCollider(solid(Shape::box(Vec3(3, 0.2f, 3), Vec3(0.5f)), {}, 1));
    // The ray starts at y = 1 and the ground's top is at 0, so the distance is 1. The box on layer
    // 1 is in the way but masked out.
    const std::optional<RaycastHit> hit = world.raycast(Vec3(3, 1, 3), Vec3(0, -1, 0), 5, 1u << walkable);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, ground);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-6f);
    EXPECT_TRUE(approxEqual(hit->normal, Vec3(0, 1, 0)));
    EXPECT_FALSE(world.raycast(Vec3(30, 1, 3), Vec3(0, -1, 0), 5, 1u << walkable).has_value())
        << "off the field";
    // Starting at y = 6 with a reach of 5, the ray ends at y = 1, short of the ground.
    EXPECT_FALSE(world.raycast(Vec3(3, 6, 3), Vec3(0, -1, 0), 5, 1u << walkable).has_value()) << "too high";
    // The direction has length 2, yet the distance is expected in world units: the box's top is at
    // 0.2 + 0.5 = 0.7, which is 0.3 below the origin. Measured in multiples of the direction it
    // would be 0.15.
    const std::optional<RaycastHit> any = world.raycast(Vec3(3, 1, 3), Vec3(0, -2, 0), 5, kAllLayers);
    ASSERT_TRUE(any.has_value());
    EXPECT_NEAR(any->distance, 0.3f, 1e-5f) << "the box on layer 1 stands on the ground";
}

TEST(CollisionWorldQueries, EqualDistanceHitGoesToTheLowerHandle) {
    CollisionWorld world;
    const ColliderHandle first = world.createCollider(solid(Shape::box(Vec3(0, -1, 0), Vec3(1))));
    world.createCollider(solid(Shape::box(Vec3(0, -1, 0), Vec3(1))));
    const std::optional<RaycastHit> hit = world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, first);
}

class CollisionWorldEvents : public testing::Test {
protected:
    // Returns the events of this one step; those of earlier steps are gone unless the caller kept
    // them.
    std::vector<EventRow> step() {
        world.step(kStep);
        return rows(world.events());
    }

    CollisionWorld world;
};

TEST_F(CollisionWorldEvents, ZoneEntersOnceAndExitsOnce) {
    const ColliderHandle pen = world.createCollider(trigger(Shape::box(Vec3(0), Vec3(1))));
    const BodyHandle body = world.createBody(bodyAt(Vec3(-3, 0, 0), true));
    const ColliderHandle sheep = world.createCollider(solid(Shape::sphere(Vec3(-3, 0, 0), 0.5f), body));
    std::vector<EventRow> all;
    for (int i = 0; i <= 30; ++i) {
        // Sphere and box touch when the centre is 1.5 from the origin. The sphere is at -1.6 for i
        // = 7 and at -1.4 for i = 8, where it enters, and it leaves at 1.6 for i = 23. No position
        // falls on the border itself, so rounding cannot decide the outcome.
        world.setBodyPose(body, Vec3(-3.0f + 0.2f * float(i), 0, 0), identityQuat());
        for (const EventRow& e : step()) all.push_back(e);
    }
    EXPECT_EQ(all, (std::vector<EventRow>{{ContactEventKind::ZoneEnter, pen.index, sheep.index},
                                          {ContactEventKind::ZoneExit, pen.index, sheep.index}}));
}

TEST_F(CollisionWorldEvents, ZoneBetweenTwoBodilessCollidersFollowsAttachingAndDestroyingABody) {
    const ColliderHandle pen = world.createCollider(trigger(Shape::box(Vec3(0), Vec3(1))));
    const ColliderHandle post = world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f)));
    EXPECT_TRUE(step().empty()) << "neither has a body";
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    world.attachBody(post, body);
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::ZoneEnter, pen.index, post.index}}));
    // Nothing has moved, but without a body on either side the pair no longer qualifies, and that
    // ends the zone with a proper exit.
    world.destroyBody(body);
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::ZoneExit, pen.index, post.index}}));
}

TEST_F(CollisionWorldEvents, DisablingInsideGivesNoExitAndReenablingEntersAgain) {
    const ColliderHandle pen = world.createCollider(trigger(Shape::box(Vec3(0), Vec3(1))));
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    const ColliderHandle sheep = world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), body));
    EXPECT_EQ(step().size(), 1u);
    world.setEnabled(sheep, false);
    EXPECT_TRUE(step().empty());
    // A second quiet step shows that the exit is not merely delayed.
    EXPECT_TRUE(step().empty());
    world.setEnabled(sheep, true);
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::ZoneEnter, pen.index, sheep.index}}));
    // Off and on again between two steps still forgets the pair: the next step enters anew.
    world.setEnabled(pen, false);
    world.setEnabled(pen, true);
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::ZoneEnter, pen.index, sheep.index}}));
}

TEST_F(CollisionWorldEvents, DestroyingInsideGivesNoExitAndTheSlotsNextColliderEntersAfresh) {
    const ColliderHandle pen = world.createCollider(trigger(Shape::box(Vec3(0), Vec3(1))));
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    const ColliderHandle sheep = world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), body));
    EXPECT_EQ(step().size(), 1u);
    world.destroyCollider(sheep);
    const ColliderHandle next = world.createCollider(solid(Shape::sphere(Vec3(0.5f, 0, 0), 0.5f), body));
    ASSERT_EQ(next.index, sheep.index) << "the freed slot is reused";
    ASSERT_NE(next, sheep);
    // Steps the world directly because the step() helper would reduce the handles to indices, and
    // the old and the new collider share theirs.
    world.step(kStep);
    ASSERT_EQ(world.events().size(), 1u);
    EXPECT_EQ(world.events()[0].kind, ContactEventKind::ZoneEnter);
    EXPECT_EQ(world.events()[0].a, pen);
    EXPECT_EQ(world.events()[0].b, next);
}

// Static stands for a collider without a body.
enum class Side { Static, Kinematic, Dynamic };

// One combination of two overlapping colliders; an empty begins means that no event may come. The
// name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct PairCase {
    std::string name;
    bool triggerA;
    Side sideA;
    bool triggerB;
    Side sideB;
    std::optional<ContactEventKind> begins;
};

class CollisionWorldPairKinds : public testing::TestWithParam<PairCase> {};

TEST_P(CollisionWorldPairKinds, BeginEventFollowsTriggersAndBodies) {
    const PairCase& c = GetParam();
    CollisionWorld world;
    auto make = [&](bool isTrigger, Side side, const Vec3& at) {
        BodyHandle body;
        // Gravity is off so that dynamic bodies do not fall out of the overlap between steps.
        if (side != Side::Static) body = world.createBody(bodyAt(at, side == Side::Kinematic, false));
        ColliderDesc d = solid(Shape::sphere(at, 1.0f), body);
        d.trigger = isTrigger;
        return world.createCollider(d);
    };
    const ColliderHandle a = make(c.triggerA, c.sideA, Vec3(0));
    // Two radii of 1 at a distance of 1.5 overlap by 0.5. This one is created second, so the
    // events must name a first whichever of the two is the trigger.
    const ColliderHandle b = make(c.triggerB, c.sideB, Vec3(1.5f, 0, 0));
    for (int i = 0; i < 3; ++i) {
        world.step(kStep);
        if (i > 0) {
            // For dynamic solids this also means that being pushed apart must not end the bump.
            EXPECT_TRUE(world.events().empty()) << "an overlap that lasts makes no further events";
            continue;
        }
        if (!c.begins) {
            EXPECT_TRUE(world.events().empty());
            continue;
        }
        ASSERT_EQ(world.events().size(), 1u);
        EXPECT_EQ(world.events()[0].kind, *c.begins);
        EXPECT_EQ(world.events()[0].a, a);
        EXPECT_EQ(world.events()[0].b, b);
    }
}

// The table follows two rules. A pair with a trigger needs a body on at least one side, kinematic
// or dynamic; a pair of solids needs a dynamic body on at least one side.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionWorldPairKinds,
    testing::Values(
        PairCase{"TwoStaticTriggers", true, Side::Static, true, Side::Static, std::nullopt},
        PairCase{"StaticTriggerAndStaticSolid", true, Side::Static, false, Side::Static, std::nullopt},
        PairCase{"StaticTriggerAndKinematicSolid", true, Side::Static, false, Side::Kinematic,
                 ContactEventKind::ZoneEnter},
        PairCase{"KinematicSolidAndStaticTrigger", false, Side::Kinematic, true, Side::Static,
                 ContactEventKind::ZoneEnter},
        PairCase{"TwoKinematicTriggers", true, Side::Kinematic, true, Side::Kinematic,
                 ContactEventKind::ZoneEnter},
        PairCase{"StaticTriggerAndDynamicSolid", true, Side::Static, false, Side::Dynamic,
                 ContactEventKind::ZoneEnter},
        PairCase{"TwoStaticSolids", false, Side::Static, false, Side::Static, std::nullopt},
        PairCase{"StaticAndKinematicSolids", false, Side::Static, false, Side::Kinematic, std::nullopt},
        PairCase{"TwoKinematicSolids", false, Side::Kinematic, false, Side::Kinematic, std::nullopt},
        PairCase{"StaticAndDynamicSolids", false, Side::Static, false, Side::Dynamic,
                 ContactEventKind::BumpBegin},
        PairCase{"KinematicAndDynamicSolids", false, Side::Kinematic, false, Side::Dynamic,
                 ContactEventKind::BumpBegin},
        PairCase{"TwoDynamicSolids", false, Side::Dynamic, false, Side::Dynamic,
                 ContactEventKind::BumpBegin}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST_F(CollisionWorldEvents, EventsComeSortedByHandlesWithTheLowerFirst) {
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    const ColliderHandle a = world.createCollider(trigger(Shape::sphere(Vec3(0.5f, 0, 0), 1)));
    const ColliderHandle b = world.createCollider(trigger(Shape::sphere(Vec3(-0.5f, 0, 0), 1)));
    const ColliderHandle sheep = world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), body));
    const ColliderHandle c = world.createCollider(trigger(Shape::sphere(Vec3(0, 0.5f, 0), 1)));
    // The two triggers a and b overlap as well but have no bodies, so they add no row. In the last
    // row the sheep comes first although c is the trigger, because order goes by handle and not by
    // role.
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::ZoneEnter, a.index, sheep.index},
                                             {ContactEventKind::ZoneEnter, b.index, sheep.index},
                                             {ContactEventKind::ZoneEnter, sheep.index, c.index}}));
}

TEST_F(CollisionWorldEvents, TurningIntoATriggerEndsTheBumpBeforeTheZoneBegins) {
    const ColliderHandle post = world.createCollider(solid(Shape::sphere(Vec3(0), 1)));
    const BodyHandle body = world.createBody(bodyAt(Vec3(1.5f, 0, 0), false, false));
    const ColliderHandle ball = world.createCollider(solid(Shape::sphere(Vec3(1.5f, 0, 0), 1), body));
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::BumpBegin, post.index, ball.index}}));
    world.setTrigger(post, true);
    // Both rows come from the same step and name the same pair, so the old contact has to be
    // closed before the new one is opened.
    EXPECT_EQ(step(), (std::vector<EventRow>{{ContactEventKind::BumpEnd, post.index, ball.index},
                                             {ContactEventKind::ZoneEnter, post.index, ball.index}}));
}

TEST_F(CollisionWorldEvents, LayersThatDoNotCollideAndOneBodysOwnCollidersMakeNoEvents) {
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    world.createCollider(trigger(Shape::sphere(Vec3(0), 1), body, 3));
    world.createCollider(trigger(Shape::sphere(Vec3(0.5f, 0, 0), 1), body, 3));
    world.createCollider(trigger(Shape::sphere(Vec3(0), 1), {}, 4));
    world.setLayersCollide(3, 4, false);
    EXPECT_FALSE(world.layersCollide(4, 3));
    EXPECT_TRUE(step().empty());
    world.setLayersCollide(4, 3, true);
    // The body's two colliders each meet the trigger on layer 4, which gives two events. They also
    // overlap each other, but sharing a body rules that pair out. The layers are passed in the
    // opposite order from before, since the setting is symmetric.
    EXPECT_EQ(step().size(), 2u);
}

TEST_F(CollisionWorldEvents, RestingBodyKeepsItsOneBumpWithTheGround) {
    const ColliderHandle ground = world.createCollider(solid(kGround));
    // Dropped from low enough that it lands without a bounce.
    const BodyHandle body = world.createBody(bodyAt(Vec3(2, 0.27f, 2), false));
    const ColliderHandle coin = world.createCollider(solid(Shape::sphere(Vec3(2, 0.27f, 2), 0.25f), body));
    std::vector<EventRow> all;
    // Six seconds of rest: a contact that flickered would show up as extra BumpEnd and BumpBegin
    // rows.
    for (int i = 0; i < 300; ++i) {
        for (const EventRow& e : step()) all.push_back(e);
    }
    EXPECT_EQ(all, (std::vector<EventRow>{{ContactEventKind::BumpBegin, ground.index, coin.index}}));
}

// restHeight is the y of the shape's centre once it lies on the ground, where the body was placed
// too.
struct RestCase {
    std::string name;
    Shape shape;
    float restHeight;
};

class CollisionWorldResting : public testing::TestWithParam<RestCase> {};

TEST_P(CollisionWorldResting, DroppedBodyComesToRestOnTheGround) {
    const RestCase& c = GetParam();
    CollisionWorld world;
    world.createCollider(solid(kGround));
    const BodyHandle body = world.createBody(bodyAt(c.shape.center, false));
    world.createCollider(solid(c.shape, body));
    // Five seconds cover even the drop from 20 units, which takes about two.
    for (int i = 0; i < 250; ++i) world.step(kStep);
    const Vec3 p = world.bodyPosition(body);
    EXPECT_NEAR(p.y, c.restHeight, 5e-3f);
    EXPECT_NEAR(p.x, c.shape.center.x, 1e-4f) << "a straight drop does not wander";
    EXPECT_LT(glm::length(world.velocity(body)), 1e-3f);
}

// The standing capsule's axis runs from y = 2 to 3, so its centre rests at half that length plus
// the radius, 0.5 + 0.3 = 0.8. The small sphere lands at nearly 20 units per second, about 0.4 per
// step, which is four times its own width.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionWorldResting,
    testing::Values(RestCase{"Sphere", Shape::sphere(Vec3(1, 3, 1), 0.25f), 0.25f},
                    RestCase{"Box", Shape::box(Vec3(-2, 2, 0), Vec3(0.4f, 0.3f, 0.4f)), 0.3f},
                    RestCase{"TurnedBox",
                             Shape::box(Vec3(-2, 2, 0), Vec3(0.4f, 0.3f, 0.4f), angleAxis(30, Vec3(0, 1, 0))),
                             0.3f},
                    RestCase{"StandingCapsule", Shape::capsule(Vec3(0, 2, 5), Vec3(0, 3, 5), 0.3f), 0.8f},
                    RestCase{"LyingCapsule", Shape::capsule(Vec3(-0.5f, 2, 5), Vec3(0.5f, 2, 5), 0.3f), 0.3f},
                    RestCase{"SmallSphereFromHigh", Shape::sphere(Vec3(0, 20, 0), 0.05f), 0.05f}),
    [](const testing::TestParamInfo<RestCase>& info) { return info.param.name; });

TEST(CollisionWorldDynamics, BodyFallsThroughGroundOnALayerItDoesNotMeet) {
    CollisionWorld world;
    world.createCollider(solid(kGround, {}, 2));
    const BodyHandle body = world.createBody(bodyAt(Vec3(0, 1, 0), false));
    const ColliderHandle ball = world.createCollider(solid(Shape::sphere(Vec3(0, 1, 0), 0.25f), body, 5));
    // Falling 0.75 takes about 0.39 s, so 20 steps of 0.02 s are just enough to land.
    for (int i = 0; i < 20; ++i) world.step(kStep);
    EXPECT_NEAR(world.bodyPosition(body).y, 0.25f, 5e-3f);
    world.setLayersCollide(2, 5, false);
    for (int i = 0; i < 50; ++i) world.step(kStep);
    EXPECT_LT(world.bodyPosition(body).y, -1.0f);
    world.setLayer(ball, 3);
    world.setBodyPose(body, Vec3(0, 1, 0), identityQuat());
    // The body was falling fast by now; clearing its velocity makes the second drop start from
    // rest.
    world.setVelocity(body, Vec3(0));
    for (int i = 0; i < 50; ++i) world.step(kStep);
    EXPECT_NEAR(world.bodyPosition(body).y, 0.25f, 5e-3f) << "layer 3 still meets the ground";
}

TEST(CollisionWorldDynamics, FastBodyDoesNotTunnelThroughAThinBoard) {
    CollisionWorld world;
    world.createCollider(solid(Shape::box(Vec3(0, -0.02f, 0), Vec3(5, 0.02f, 5))));
    BodyDesc d = bodyAt(Vec3(0, 2, 0), false);
    // At 40 units per second the ball moves 0.8 per step, while ball and board together are only
    // 0.24 thick. Checking for overlap at the end of each step alone could miss the board.
    d.velocity = Vec3(0, -40, 0);
    const BodyHandle body = world.createBody(d);
    world.createCollider(solid(Shape::sphere(Vec3(0, 2, 0), 0.1f), body));
    for (int i = 0; i < 200; ++i) world.step(kStep);
    EXPECT_NEAR(world.bodyPosition(body).y, 0.1f, 5e-3f);
}

struct ForceCase {
    Vec3 force;
    float mass;
    Vec3 velocityChange;
};

class CollisionWorldForce : public testing::TestWithParam<ForceCase> {};

// The expected change is force * kStep / mass: 500 * 0.02 / 1 = 10, or 5 for a mass of 2. The body
// has no collider and no gravity, so nothing else touches its velocity.
TEST_P(CollisionWorldForce, ForceActsForOneStepAsForceOverMass) {
    const ForceCase& c = GetParam();
    CollisionWorld world;
    BodyDesc d = bodyAt(Vec3(0, 10, 0), false, false);
    d.mass = c.mass;
    const BodyHandle body = world.createBody(d);
    world.addForce(body, c.force);
    world.step(kStep);
    EXPECT_NEAR(glm::length(world.velocity(body) - c.velocityChange), 0.0f, 1e-4f);
    world.step(kStep);
    EXPECT_NEAR(glm::length(world.velocity(body) - c.velocityChange), 0.0f, 1e-4f) << "the force is spent";
    // Two full steps of travel are expected, so the first step must already move the body with the
    // velocity the force has just given it.
    EXPECT_TRUE(approxEqual(world.bodyPosition(body), Vec3(0, 10, 0) + c.velocityChange * (2 * kStep)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CollisionWorldForce,
                         testing::Values(ForceCase{Vec3(500, 0, 0), 1, Vec3(10, 0, 0)},
                                         ForceCase{Vec3(0, 0, -500), 1, Vec3(0, 0, -10)},
                                         ForceCase{Vec3(500, 0, 0), 2, Vec3(5, 0, 0)},
                                         ForceCase{Vec3(0), 1, Vec3(0)}));

TEST(CollisionWorldDynamics, ForcesAddUpAndGravityAddsOnTop) {
    CollisionWorld world;
    const BodyHandle body = world.createBody(bodyAt(Vec3(0, 10, 0), false));
    world.addForce(body, Vec3(250, 0, 0));
    world.addForce(body, Vec3(250, 0, 0));
    world.step(kStep);
    // 500 in total for 0.02 s gives 10 for a body of the default mass, which is therefore 1.
    // Gravity contributes -9.81 * 0.02 on y in the same step.
    EXPECT_NEAR(world.velocity(body).x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.velocity(body).y, -9.81f * kStep, 1e-5f);
}

TEST(CollisionWorldDynamics, PushedBodySlidesThenFrictionStopsIt) {
    CollisionWorld world;
    world.createCollider(solid(kGround));
    const BodyHandle body = world.createBody(bodyAt(Vec3(-10, 0.25f, 0), false));
    world.createCollider(solid(Shape::sphere(Vec3(-10, 0.25f, 0), 0.25f), body));
    // Lets the body settle first, so that the push starts from a firm contact and start is
    // measured at rest.
    for (int i = 0; i < 20; ++i) world.step(kStep);
    const float start = world.bodyPosition(body).x;
    world.addForce(body, Vec3(500, 0, 0));
    world.step(kStep);
    // The push alone gives 10; the margin leaves room for the friction of this same step.
    EXPECT_GT(world.velocity(body).x, 9.5f);
    for (int i = 0; i < 200; ++i) world.step(kStep);
    EXPECT_LT(std::abs(world.velocity(body).x), 1e-4f) << "stopped";
    // Sliding friction decelerates by friction * g: the slide is v^2 / (2 friction g).
    const float expected = 100.0f / (2.0f * world.settings().friction * 9.81f);
    // Motion goes in whole steps, up to 0.2 units each at the starting speed, so the formula for
    // continuous motion is met only roughly.
    EXPECT_NEAR(world.bodyPosition(body).x - start, expected, 0.4f);
    EXPECT_NEAR(world.bodyPosition(body).y, 0.25f, 5e-3f);
}

TEST(CollisionWorldDynamics, BodyThrownAtAWallSlidesAlongIt) {
    PhysicsSettings settings;
    settings.friction = 0.0f;
    CollisionWorld world(settings);
    // A fence along z whose face is at x = 1.
    world.createCollider(solid(Shape::box(Vec3(1.1f, 0, 0), Vec3(0.1f, 1, 20))));
    BodyDesc d = bodyAt(Vec3(0, 0, 0), false, false);
    // The ball of radius 0.5 touches the face when its centre reaches x = 0.5, after about 0.63 s
    // at 0.8 per second, so the second simulated includes the hit and some sliding.
    d.velocity = Vec3(0.8f, 0, 3);
    const BodyHandle body = world.createBody(d);
    world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), body));
    for (int i = 0; i < 50; ++i) world.step(kStep);
    const Vec3 p = world.bodyPosition(body);
    // Resting shapes keep an overlap of contactSlop, which is why the centre ends slightly past
    // the exact touching position.
    EXPECT_NEAR(p.x, 0.5f + world.settings().contactSlop, 1e-4f) << "resting against the wall";
    EXPECT_NEAR(p.z, 3.0f, 1e-3f) << "the wall takes no speed along it";
    EXPECT_NEAR(world.velocity(body).x, 0.0f, 1e-4f) << "a slow hit does not bounce";
}

TEST(CollisionWorldDynamics, FastImpactBouncesWithTheRestitution) {
    PhysicsSettings settings;
    settings.restitution = 0.3f;
    settings.gravity = Vec3(0);
    CollisionWorld world(settings);
    world.createCollider(solid(kGround));
    BodyDesc d = bodyAt(Vec3(0, 0.3f, 0), false);
    d.velocity = Vec3(0, -5, 0);
    const BodyHandle body = world.createBody(d);
    world.createCollider(solid(Shape::sphere(Vec3(0, 0.3f, 0), 0.25f), body));
    // The gap is 0.05 and the ball moves 0.1 per step, so it hits within this single step. The
    // speed of 5 comes back as 5 * 0.3 = 1.5 upwards.
    world.step(kStep);
    EXPECT_NEAR(world.velocity(body).y, 1.5f, 1e-4f);
}

TEST(CollisionWorldDynamics, KinematicBodyHoldsUntilItIsReleased) {
    CollisionWorld world;
    world.createCollider(solid(kGround));
    const BodyHandle body = world.createBody(bodyAt(Vec3(0, 3, 0), true));
    const ColliderHandle sheep = world.createCollider(solid(Shape::sphere(Vec3(0, 3, 0), 0.5f), body));
    for (int i = 0; i < 20; ++i) world.step(kStep);
    // Compared exactly: gravity is enabled on the body, but a kinematic body must not drift at
    // all.
    EXPECT_EQ(world.bodyPosition(body), Vec3(0, 3, 0));
    world.setKinematic(body, false);
    for (int i = 0; i < 150; ++i) world.step(kStep);
    EXPECT_NEAR(world.bodyPosition(body).y, 0.5f, 5e-3f);
    EXPECT_NEAR(world.colliderShape(sheep).center.y, 0.5f, 5e-3f) << "the collider goes with its body";
}

TEST(CollisionWorldDynamics, MovingKinematicBodyPushesADynamicOneAside) {
    PhysicsSettings settings;
    settings.gravity = Vec3(0);
    CollisionWorld world(settings);
    const BodyHandle pusher = world.createBody(bodyAt(Vec3(-2, 0, 0), true));
    world.createCollider(solid(Shape::box(Vec3(-2, 0, 0), Vec3(0.5f)), pusher));
    const BodyHandle ball = world.createBody(bodyAt(Vec3(0), false));
    world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), ball));
    for (int i = 1; i <= 20; ++i) {
        // The new pose is set before each step, so the ball is pushed out a little at a time, at
        // most 0.1 per step.
        world.setBodyPose(pusher, Vec3(-2.0f + 0.1f * float(i), 0, 0), identityQuat());
        world.step(kStep);
    }
    // The pusher ends at x = 0 with its face at 0.5, and the ball's radius adds another 0.5. The
    // last term allows for the small overlap that resting contacts keep.
    EXPECT_NEAR(world.bodyPosition(ball).x, 0.0f + 1.0f - 0.001f, 2e-3f) << "ahead of the pusher's face";
}

TEST(CollisionWorldDynamics, OverlappingDynamicBodiesSeparateByMass) {
    PhysicsSettings settings;
    settings.gravity = Vec3(0);
    // Without slop the whole overlap is removed, so the expected gap is exactly the sum of the
    // radii.
    settings.contactSlop = 0.0f;
    CollisionWorld world(settings);
    BodyDesc heavy = bodyAt(Vec3(0), false);
    heavy.mass = 3;
    const BodyHandle a = world.createBody(heavy);
    world.createCollider(solid(Shape::sphere(Vec3(0), 0.5f), a));
    const BodyHandle b = world.createBody(bodyAt(Vec3(0.6f, 0, 0), false));
    world.createCollider(solid(Shape::sphere(Vec3(0.6f, 0, 0), 0.5f), b));
    world.step(kStep);
    // The overlap is 1.0 - 0.6 = 0.4. With masses 3 and 1 the heavy body gives way by 0.1 and the
    // light one by 0.3, leaving the centres at -0.1 and 0.9.
    EXPECT_NEAR(world.bodyPosition(b).x - world.bodyPosition(a).x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.bodyPosition(a).x, -0.1f, 1e-5f) << "the heavier body moves a quarter of the way";
}

TEST(CollisionWorldDynamics, SpinTurnsTheBodyAndItsColliders) {
    PhysicsSettings settings;
    settings.gravity = Vec3(0);
    CollisionWorld world(settings);
    BodyDesc d = bodyAt(Vec3(0), false);
    // A quarter turn per second in radians, so 50 steps of 0.02 s complete it.
    d.angularVelocity = Vec3(0, glm::pi<float>() / 2.0f, 0);
    const BodyHandle body = world.createBody(d);
    const ColliderHandle nose = world.createCollider(solid(Shape::box(Vec3(0, 0, 1), Vec3(0.1f)), body));
    for (int i = 0; i < 50; ++i) world.step(kStep);
    // A quarter turn about y takes +z to +x.
    EXPECT_NEAR(glm::length(world.colliderShape(nose).center - Vec3(1, 0, 0)), 0.0f, 2e-3f);
    EXPECT_NEAR(glm::length(world.bodyRotation(body) * Vec3(0, 0, 1) - Vec3(1, 0, 0)), 0.0f, 2e-3f);
}

TEST(CollisionWorldBodies, PoseMovesCollidersAndDestroyingTheBodyDetachesThem) {
    CollisionWorld world;
    const BodyHandle body = world.createBody(bodyAt(Vec3(0), true));
    const ColliderHandle c = world.createCollider(solid(Shape::sphere(Vec3(0, 1, 0), 0.5f), body));
    world.setBodyPose(body, Vec3(5, 0, 0), angleAxis(90, Vec3(0, 0, 1)));
    // The sphere starts one unit above the body. A turn of 90 degrees about z takes that offset to
    // (-1, 0, 0), and adding the new position gives x = 4.
    EXPECT_TRUE(approxEqual(world.colliderShape(c).center, Vec3(4, 0, 0)));
    const Bounds b = world.colliderBounds(c);
    EXPECT_TRUE(approxEqual(b.center, Vec3(4, 0, 0)));
    EXPECT_TRUE(approxEqual(b.extents, Vec3(0.5f)));
    EXPECT_EQ(world.bodyOf(c), body);
    world.destroyBody(body);
    EXPECT_FALSE(world.bodyOf(c).valid());
    // Destroying a body leaves its colliders alive; their owner has to destroy them separately.
    EXPECT_TRUE(world.isValid(c));
}

TEST(CollisionWorldMisuse, BadCallsLogOneErrorAndChangeNothing) {
    CollisionWorld world;
    const ColliderHandle stale = world.createCollider(solid(Shape::sphere(Vec3(0), 1)));
    world.destroyCollider(stale);
    const ColliderHandle fresh = world.createCollider(solid(Shape::sphere(Vec3(0), 1)));
    ASSERT_EQ(fresh.index, stale.index);
    {
        LogCapture capture;
        world.setEnabled(stale, false);
        EXPECT_EQ(capture.errors().size(), 1u);
        EXPECT_TRUE(capture.contains("setEnabled"));
    }
    EXPECT_TRUE(world.isEnabled(fresh)) << "a stale handle does not reach the slot's new collider";

    // From here on one capture counts the errors of the whole sequence, so a call added below
    // changes the expected total. The first capture sits in its own scope to keep its error out of
    // this count.
    LogCapture capture;
    // Layers run from 0 to 31, one for each bit of a mask, so 32 is the first one refused.
    EXPECT_FALSE(world.createCollider(solid(Shape::sphere(Vec3(0), 1), {}, 32)).valid());
    EXPECT_FALSE(world.createCollider(solid(Shape::sphere(Vec3(0), -1))).valid());
    world.setColliderShape(fresh, Shape::box(Vec3(0), Vec3(NAN)));
    EXPECT_EQ(world.colliderShape(fresh).kind, ShapeKind::Sphere);
    world.setLayer(fresh, -1);
    EXPECT_EQ(world.layer(fresh), 0);
    BodyDesc weightless;
    weightless.mass = 0;
    EXPECT_FALSE(world.createBody(weightless).valid());
    world.step(0.0f);
    // Starts with an entry in it to show that a rejected query still empties the vector instead of
    // leaving an old answer behind.
    std::vector<ColliderHandle> out{fresh};
    world.overlapSphere(Vec3(0), -1, kAllLayers, out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(world.raycast(Vec3(0, 5, 0), Vec3(0), 10, kAllLayers).has_value());
    EXPECT_EQ(world.colliderCount(), 1);
    // One for each rejected call: two colliders, the shape, the layer, the massless body, the
    // empty step, the negative radius and the ray without direction.
    EXPECT_EQ(capture.errors().size(), 8u);
}

}  // namespace

// The indexed sphere query against the grid scan it replaces, on two worlds given the same
// changes: same handles in the same order, including spheres that exactly touch the query,
// triggers switched between queries, colliders too wide or too far for the index's cells,
// and worlds that change before every query (which scan until a rebuild pays).
class IndexedOverlapTwin : public testing::Test {
protected:
    // Only this world is changed; the other one relies on the index being enabled by default.
    IndexedOverlapTwin() { scanning.setQueryIndexEnabled(false); }

    Shape randomShape() {
        const int kind = rng.rangeInt(0, 24);
        const Vec3 c(rng.rangeFloat(-spread, spread), flat ? kFlatHeight : rng.rangeFloat(0, 1),
                     rng.rangeFloat(-spread, spread));
        // A herd on flat ground: spheres all at one height, beside the ground's box.
        if (flat && kind != 0 && kind < 7) return Shape::sphere(c, rng.rangeFloat(0.2f, 0.7f));
        if (kind == 0) return Shape::box(Vec3(0, -0.5f, 0), Vec3(25, 0.5f, 25));
        if (kind == 1)
            return Shape::box(c, Vec3(0.1f, 1, rng.rangeFloat(2, 20)),
                              angleAxis(rng.rangeFloat(0, 180), Vec3(0, 1, 0)));
        if (kind <= 3) return Shape::box(c, Vec3(rng.rangeFloat(0.1f, 0.6f)));
        if (kind == 4) return Shape::capsule(c, c + Vec3(0, 1, 0), 0.3f);
        if (kind == 5) return Shape::sphere(c, rng.rangeFloat(1.2f, 4));
        if (kind == 6) return Shape::sphere(c * 1e6f, 0.5f);
        // Whole-unit centres put spheres exactly on cell edges and make exact touches common.
        if (kind <= 10)
            return Shape::sphere(Vec3(float(rng.rangeInt(-6, 7)), 0.5f, float(rng.rangeInt(-6, 7))), 0.5f);
        return Shape::sphere(c, rng.rangeFloat(0.2f, 0.7f));
    }

    void create() {
        ColliderDesc d;
        d.shape = randomShape();
        d.layer = rng.rangeInt(0, 4);
        d.trigger = rng.rangeInt(0, 4) == 0;
        d.enabled = rng.rangeInt(0, 10) != 0;
        const ColliderHandle a = indexed.createCollider(d);
        // Both worlds must hand out the same handle, since later edits and queries use one handle
        // for both. That holds as long as they see the same order of creations and destructions.
        ASSERT_EQ(a, scanning.createCollider(d));
        handles.push_back(a);
    }

    // Needs at least one created collider to choose from. Handles of destroyed colliders stay in
    // the list, and picking one of them makes the call do nothing.
    void change() {
        const ColliderHandle h = handles[size_t(rng.rangeInt(0, int(handles.size())))];
        if (!indexed.isValid(h)) return;
        const int action = rng.rangeInt(0, 10);
        // The random values are drawn before this is called; drawing them inside the lambda would
        // give the two worlds different edits.
        auto both = [&](auto&& apply) {
            apply(indexed);
            apply(scanning);
        };
        if (action == 0) {
            both([&](CollisionWorld& w) { w.destroyCollider(h); });
        } else if (action == 1) {
            const bool enabled = !indexed.isEnabled(h);
            both([&](CollisionWorld& w) { w.setEnabled(h, enabled); });
        } else if (action == 2) {
            const int layer = rng.rangeInt(0, 4);
            both([&](CollisionWorld& w) { w.setLayer(h, layer); });
        } else if (action == 3) {
            const bool t = !indexed.isTrigger(h);
            both([&](CollisionWorld& w) { w.setTrigger(h, t); });
        } else {
            Shape s = indexed.colliderShape(h);
            s.center += Vec3(rng.rangeFloat(-0.5f, 0.5f), 0, rng.rangeFloat(-0.5f, 0.5f));
            both([&](CollisionWorld& w) { w.setColliderShape(h, s); });
        }
    }

    // Mostly the herd's radius and a couple of masks, as a frame asks; now and then one
    // exactly touching a sphere along an axis or a diagonal, or a wide one.
    void query() {
        Vec3 c(rng.rangeFloat(-spread - 2, spread + 2), rng.rangeFloat(0, 1.2f),
               rng.rangeFloat(-spread - 2, spread + 2));
        if (flat && rng.rangeInt(0, 4) != 0) c.y = kFlatHeight;
        float r = rng.rangeInt(0, 12) == 0 ? rng.rangeFloat(0, 9) : 1.5f;
        const ColliderHandle near =
            handles.empty() ? ColliderHandle{} : handles[size_t(rng.rangeInt(0, int(handles.size())))];
        if (rng.rangeInt(0, 3) == 0 && indexed.isValid(near)) {
            const Shape s = indexed.colliderShape(near);
            const Vec3 direction = rng.rangeInt(0, 2) == 0 ? Vec3(1, 0, 0) : glm::normalize(Vec3(1, 0, -1));
            c = s.center + direction * (s.radius + r);
        }
        const uint32_t masks[] = {1u << 1, (1u << 1) | (1u << 2), kAllLayers};
        const uint32_t mask = masks[rng.rangeInt(0, 3)];
        const QueryTriggers q = rng.rangeInt(0, 2) == 0 ? QueryTriggers::Include : QueryTriggers::Ignore;
        indexed.overlapSphere(c, r, mask, got, q);
        scanning.overlapSphere(c, r, mask, expected, q);
        ASSERT_EQ(got, expected) << "centre " << c.x << " " << c.y << " " << c.z << " radius " << r;
    }

    static constexpr float kFlatHeight = 0.5f;
    bool flat = false;
    float spread = 12;  // half the width of the square the shapes are put in
    Random rng{777};
    CollisionWorld indexed;
    CollisionWorld scanning;
    std::vector<ColliderHandle> handles;
    std::vector<ColliderHandle> got, expected;
};

TEST_F(IndexedOverlapTwin, AgreesWithTheGridScanThroughChangesBetweenQueries) {
    // Empty first, then growing: every round changes a few colliders, then asks many times.
    for (int q = 0; q < 20; ++q) ASSERT_NO_FATAL_FAILURE(query());
    // A failed ASSERT inside create() or query() leaves that method alone, so
    // ASSERT_NO_FATAL_FAILURE is needed to end the test at the first disagreement. Without it
    // thousands of later queries could fail too.
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 30; ++i) ASSERT_NO_FATAL_FAILURE(create());
        for (int i = 0; i < 20; ++i) change();
        for (int q = 0; q < 200; ++q) ASSERT_NO_FATAL_FAILURE(query());
        // A trigger switched alone leaves the grid as it was, but not what the index holds.
        for (const ColliderHandle h : handles) {
            if (!indexed.isValid(h) || !indexed.isEnabled(h)) continue;
            // Each world is flipped from its own state, which is the same in both as long as they
            // received the same edits.
            indexed.setTrigger(h, !indexed.isTrigger(h));
            scanning.setTrigger(h, !scanning.isTrigger(h));
        }
        for (int q = 0; q < 50; ++q) ASSERT_NO_FATAL_FAILURE(query());
    }
}

// Queries at the herd's height take the index's flat scan; one sphere lifted ends it.
TEST_F(IndexedOverlapTwin, AgreesWithTheGridScanOnFlatGround) {
    flat = true;
    for (int i = 0; i < 400; ++i) ASSERT_NO_FATAL_FAILURE(create());
    for (int q = 0; q < 2000; ++q) ASSERT_NO_FATAL_FAILURE(query());
    for (const ColliderHandle h : handles) {
        if (!indexed.isValid(h) || indexed.colliderShape(h).kind != ShapeKind::Sphere) continue;
        Shape s = indexed.colliderShape(h);
        s.center.y += 0.25f;
        indexed.setColliderShape(h, s);
        scanning.setColliderShape(h, s);
        break;
    }
    for (int q = 0; q < 2000; ++q) ASSERT_NO_FATAL_FAILURE(query());
}

// Packed tighter than a herd, the index lays finer cells.
TEST_F(IndexedOverlapTwin, AgreesWithTheGridScanInACrowd) {
    spread = 4;
    flat = true;
    for (int i = 0; i < 1500; ++i) ASSERT_NO_FATAL_FAILURE(create());
    for (int q = 0; q < 1000; ++q) ASSERT_NO_FATAL_FAILURE(query());
    for (int i = 0; i < 100; ++i) change();
    flat = false;
    for (int i = 0; i < 500; ++i) ASSERT_NO_FATAL_FAILURE(create());
    for (int q = 0; q < 1000; ++q) ASSERT_NO_FATAL_FAILURE(query());
}

TEST_F(IndexedOverlapTwin, AgreesWithTheGridScanWhenEveryQueryFollowsAChange) {
    for (int i = 0; i < 400; ++i) ASSERT_NO_FATAL_FAILURE(create());
    // Here a change is attempted before each single query, unlike the long runs of queries in the
    // test above, so an index built for one query is seldom still current for the next.
    for (int q = 0; q < 2000; ++q) {
        change();
        ASSERT_NO_FATAL_FAILURE(query());
    }
}
