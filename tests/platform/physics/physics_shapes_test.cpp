/*
 * Pits the shape functions against two kinds of evidence: tables of hand-worked cases, fed through
 * parameterised fixtures, and seeded random shapes checked against properties that must hold for
 * them. Many table cases come in pairs a small step either side of touching, so a wrong sign,
 * radius or axis flips one of them. Overlap and contact are tied together throughout: a contact
 * must exist exactly when the shapes overlap. The random tests also count how often each outcome
 * occurred, because a comparison that was nearly always skipped would pass without proving
 * anything.
 */
#include "platform/physics/physics_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/random.h"

namespace {

// How far a box with half extents of 1 reaches sideways once turned 45 degrees: the half diagonal
// of its square cross-section.
const float kRoot2 = std::sqrt(2.0f);

Quat yaw(float degrees) {
    return angleAxis(degrees, Vec3(0, 1, 0));
}

struct OverlapCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    std::string name;
    Shape a;
    Shape b;
    bool overlap;
};

class ShapeOverlap : public testing::TestWithParam<OverlapCase> {};

// Runs four checks per case because a pair of different kinds may take another path when its
// arguments are swapped, and because overlap and contact have to agree right at the touching
// limit.
TEST_P(ShapeOverlap, MatchesExpectationBothWaysRound) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(shapesOverlap(c.a, c.b), c.overlap);
    EXPECT_EQ(shapesOverlap(c.b, c.a), c.overlap);
    EXPECT_EQ(shapeContact(c.a, c.b).has_value(), c.overlap);
    EXPECT_EQ(shapeContact(c.b, c.a).has_value(), c.overlap);
}

const Shape kUnitBox = Shape::box(Vec3(0), Vec3(1));
// Rotated 45 degrees about z: its top edge runs along z at height sqrt(2).
const Shape kRidgeBox = Shape::box(Vec3(0), Vec3(1), angleAxis(45, Vec3(0, 0, 1)));

// Both ridges reach sqrt(2) from their centres, so they meet at height 2.828: 2.82 touches and
// 2.84 does not. At 2.84 the boxes still overlap when projected on a slanted face normal (centres
// 2.01 apart against a combined reach of 2.71), so only the axis built from the two crossing edges
// can tell them apart.
Shape crossRidgeAt(float height) {
    // Rotated 45 degrees about x: its bottom edge runs along x, crossing the ridge above.
    return Shape::box(Vec3(0, height, 0), Vec3(1), angleAxis(45, Vec3(1, 0, 0)));
}

// Exact touching counts as overlap. The limits follow from simple sums: a sphere at (1.5, 1.5) is
// 0.707 from the box edge at (1, 1), so radius 0.7 misses and 0.71 touches; a box yawed 45 degrees
// reaches 1.414 along x, so a sphere of radius 0.5 touches up to 1.914 (1.9 yes, 1.95 no); the
// crossing capsules reach 0.3 + 0.25 = 0.55, which lies between the heights 0.5 and 0.56.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOverlap,
    testing::Values(
        OverlapCase{"SpheresTouching", Shape::sphere(Vec3(0), 1), Shape::sphere(Vec3(2, 0, 0), 1), true},
        OverlapCase{"SpheresApart", Shape::sphere(Vec3(0), 1), Shape::sphere(Vec3(2.001f, 0, 0), 1), false},
        OverlapCase{"SphereInsideSphere", Shape::sphere(Vec3(0), 3), Shape::sphere(Vec3(0.5f, 0, 0), 0.1f),
                    true},
        OverlapCase{"SphereTouchingBoxFace", Shape::sphere(Vec3(1.5f, 0, 0), 0.5f), kUnitBox, true},
        OverlapCase{"SphereApartFromBoxFace", Shape::sphere(Vec3(1.501f, 0, 0), 0.5f), kUnitBox, false},
        // Inside the box's bounds, but further than the radius from its edge.
        OverlapCase{"SphereNearBoxEdgeApart", Shape::sphere(Vec3(1.5f, 1.5f, 0), 0.7f), kUnitBox, false},
        OverlapCase{"SphereNearBoxEdgeTouching", Shape::sphere(Vec3(1.5f, 1.5f, 0), 0.71f), kUnitBox, true},
        OverlapCase{"SphereInsideBox", Shape::sphere(Vec3(0.2f, 0, 0), 0.1f), kUnitBox, true},
        OverlapCase{"SphereReachesRotatedBoxCorner", Shape::sphere(Vec3(1.9f, 0, 0), 0.5f),
                    Shape::box(Vec3(0), Vec3(1), yaw(45)), true},
        OverlapCase{"SphereMissesRotatedBoxCorner", Shape::sphere(Vec3(1.95f, 0, 0), 0.5f),
                    Shape::box(Vec3(0), Vec3(1), yaw(45)), false},
        OverlapCase{"BoxesTouchingFaces", kUnitBox, Shape::box(Vec3(2, 0, 0), Vec3(1)), true},
        OverlapCase{"BoxesApart", kUnitBox, Shape::box(Vec3(2.001f, 0, 0), Vec3(1)), false},
        OverlapCase{"BoxInsideBox", Shape::box(Vec3(0), Vec3(5)),
                    Shape::box(Vec3(1, 1, 1), Vec3(0.5f), yaw(30)), true},
        OverlapCase{"RotatedBoxCornerIntoFace", kUnitBox, Shape::box(Vec3(2.40f, 0, 0), Vec3(1), yaw(45)),
                    true},
        OverlapCase{"RotatedBoxCornerShortOfFace", kUnitBox, Shape::box(Vec3(2.43f, 0, 0), Vec3(1), yaw(45)),
                    false},
        OverlapCase{"CrossedRidgesTouching", kRidgeBox, crossRidgeAt(2.82f), true},
        OverlapCase{"CrossedRidgesApart", kRidgeBox, crossRidgeAt(2.84f), false},
        OverlapCase{"CapsuleTouchingSphere", Shape::capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f),
                    Shape::sphere(Vec3(1, 1, 0), 0.5f), true},
        OverlapCase{"CapsuleApartFromSphere", Shape::capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f),
                    Shape::sphere(Vec3(1.01f, 1, 0), 0.5f), false},
        OverlapCase{"CapsuleCapReachesSphere", Shape::capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f),
                    Shape::sphere(Vec3(0, 2.9f, 0), 0.5f), true},
        OverlapCase{"CapsulesCrossing", Shape::capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.3f),
                    Shape::capsule(Vec3(0, 0.5f, -1), Vec3(0, 0.5f, 1), 0.25f), true},
        OverlapCase{"CapsulesCrossingApart", Shape::capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.3f),
                    Shape::capsule(Vec3(0, 0.56f, -1), Vec3(0, 0.56f, 1), 0.25f), false},
        OverlapCase{"CapsuleLyingOnBox", Shape::capsule(Vec3(-3, 1.5f, 0), Vec3(3, 1.5f, 0), 0.5f), kUnitBox,
                    true},
        OverlapCase{"CapsuleAboveBox", Shape::capsule(Vec3(-3, 1.51f, 0), Vec3(3, 1.51f, 0), 0.5f), kUnitBox,
                    false},
        OverlapCase{"CapsuleThroughBox", Shape::capsule(Vec3(-3, 0, 0), Vec3(3, 0, 0), 0.1f), kUnitBox, true},
        OverlapCase{"CapsuleEndNearRotatedBox", Shape::capsule(Vec3(1.9f, 0, 0), Vec3(4, 0, 0), 0.5f),
                    Shape::box(Vec3(0), Vec3(1), yaw(45)), true},
        OverlapCase{"CapsuleEndApartFromRotatedBox", Shape::capsule(Vec3(1.95f, 0, 0), Vec3(4, 0, 0), 0.5f),
                    Shape::box(Vec3(0), Vec3(1), yaw(45)), false}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

// Two convex polyhedra meet exactly when an edge of one meets the other (a vertex inside
// counts), which gives an independent check of the separating-axis test.
bool segmentMeetsBox(const Vec3& p, const Vec3& q, const Shape& box) {
    // The columns of this matrix are the box's axes in world space, so a dot product with one of
    // them gives a coordinate in the box's own frame, where the box is three pairs of parallel
    // planes.
    const glm::mat3 m = glm::mat3_cast(box.rotation);
    // The part of the segment, as fractions from p to q, that lies between all plane pairs handled
    // so far. Starting from the whole range 0 to 1 makes an end inside the box count as a meeting.
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(p - box.center, m[i]);
        const float d = glm::dot(q - p, m[i]);
        const float h = box.halfExtents[i];
        // A segment parallel to this pair of planes stays at one distance from them, so it is
        // either between them along its whole length or never. Dividing by d here would give huge
        // or undefined fractions.
        if (std::abs(d) < 1e-9f) {
            if (std::abs(o) > h) return false;
            continue;
        }
        float a = (-h - o) / d;
        float b = (h - o) / d;
        // With d negative the far plane is crossed first. For o = 3, d = -4, h = 1 the fractions
        // come out as a = 1 and b = 0.5, and the swap restores entry 0.5, exit 1.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // Nothing is left between all the planes. Equality is let through, since it means contact
        // at a single point.
        if (t0 > t1) return false;
    }
    return true;
}

// Walks the twelve edges of a: for each axis, the four edges parallel to it, placed by the sign
// pairs of the other two half extents. For axis 2 the remainders give u = 0 and v = 1.
bool boxEdgesMeet(const Shape& a, const Shape& b) {
    const glm::mat3 m = glm::mat3_cast(a.rotation);
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (const float su : {-1.0f, 1.0f}) {
            for (const float sv : {-1.0f, 1.0f}) {
                const Vec3 mid = a.center + m[u] * (su * a.halfExtents[u]) + m[v] * (sv * a.halfExtents[v]);
                const Vec3 half = m[axis] * a.halfExtents[axis];
                if (segmentMeetsBox(mid - half, mid + half, b)) return true;
            }
        }
    }
    return false;
}

// Both directions are needed. When b lies wholly inside a, no edge of a comes near b, and only b's
// own edges reveal the overlap.
bool boxesMeetByEdges(const Shape& a, const Shape& b) {
    return boxEdgesMeet(a, b) || boxEdgesMeet(b, a);
}

// Works on a copy, so the caller's box keeps its size. A negative margin shrinks the box; the
// smallest half extent drawn below is 0.1, so taking off 0.001 leaves it positive.
Shape grown(Shape box, float margin) {
    box.halfExtents += Vec3(margin);
    return box;
}

// Three angles drawn separately over a full turn can reach every orientation, though not evenly.
// The tests want variety, not a uniform spread.
Quat randomRotation(Random& rng) {
    return quatFromEuler(Vec3(rng.rangeFloat(0, 360), rng.rangeFloat(0, 360), rng.rangeFloat(0, 360)));
}

TEST(ShapeOverlap, RandomRotatedBoxesAgreeWithEdgeIntersection) {
    Random rng(2024);
    int decided = 0;
    int overlapping = 0;
    for (int i = 0; i < 4000; ++i) {
        const Shape a = Shape::box(
            Vec3(0), Vec3(rng.rangeFloat(0.1f, 2), rng.rangeFloat(0.1f, 2), rng.rangeFloat(0.1f, 2)),
            randomRotation(rng));
        const Shape b =
            Shape::box(Vec3(rng.rangeFloat(-3, 3), rng.rangeFloat(-3, 3), rng.rangeFloat(-3, 3)),
                       Vec3(rng.rangeFloat(0.1f, 2), rng.rangeFloat(0.1f, 2), rng.rangeFloat(0.1f, 2)),
                       randomRotation(rng));
        // Cases within a whisker of touching are left to the table above.
        const bool inner = boxesMeetByEdges(grown(a, -1e-3f), grown(b, -1e-3f));
        // The real answer is squeezed between the two: if the shrunken boxes meet, so do the real
        // ones, and if the grown boxes stay apart, so do the real ones. When the two disagree, the
        // pair is too close to touching for rounding to be ruled out and is skipped.
        const bool outer = boxesMeetByEdges(grown(a, 1e-3f), grown(b, 1e-3f));
        if (inner != outer) continue;
        ++decided;
        overlapping += inner ? 1 : 0;
        ASSERT_EQ(overlapBoxBox(a, b), inner) << "case " << i;
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(decided - overlapping, 500);
}

// Centres within 2 of the origin on each axis and sizes up to 1.5 keep the shapes crowded, so that
// many pairs overlap.
std::vector<Shape> randomShapes(Random& rng, int count) {
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        const Vec3 c(rng.rangeFloat(-2, 2), rng.rangeFloat(-2, 2), rng.rangeFloat(-2, 2));
        // Whatever is neither 0 nor 1 becomes a capsule, so each pass adds one shape and the
        // result holds exactly count of them.
        switch (rng.rangeInt(0, 3)) {
            case 0:
                shapes.push_back(Shape::sphere(c, rng.rangeFloat(0.1f, 1.5f)));
                break;
            case 1:
                shapes.push_back(Shape::box(
                    c,
                    Vec3(rng.rangeFloat(0.1f, 1.5f), rng.rangeFloat(0.1f, 1.5f), rng.rangeFloat(0.1f, 1.5f)),
                    randomRotation(rng)));
                break;
            default: {
                // Half the capsule's segment, drawn along x and then turned. Its length can come
                // close to 0, which brings in capsules that are almost spheres.
                const Vec3 half = randomRotation(rng) * Vec3(rng.rangeFloat(0, 1.5f), 0, 0);
                shapes.push_back(Shape::capsule(c - half, c + half, rng.rangeFloat(0.1f, 1.0f)));
                break;
            }
        }
    }
    return shapes;
}

// Whatever the pair of kinds, moving the first shape along the contact normal by the depth
// (and a little) must separate the two.
TEST(ShapeContact, MovingOutAlongTheNormalSeparates) {
    Random rng(77);
    const std::vector<Shape> shapes = randomShapes(rng, 120);
    int contacts = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Goes over ordered pairs, 120 * 119 = 14280 of them, so each shape of a pair gets its
        // turn as the one that is moved.
        for (size_t j = 0; j < shapes.size(); ++j) {
            if (i == j) continue;
            const std::optional<ShapeContact> c = shapeContact(shapes[i], shapes[j]);
            ASSERT_EQ(c.has_value(), shapesOverlap(shapes[i], shapes[j])) << i << " " << j;
            if (!c) continue;
            ++contacts;
            ASSERT_NEAR(glm::length(c->normal), 1.0f, 1e-4f);
            ASSERT_GE(c->depth, 0.0f);
            Shape moved = shapes[i];
            // The normal points from the second shape towards the first, so adding it pushes the
            // first one out. The extra 0.002 is needed because touching still counts as overlap
            // and the depth carries rounding error. The test relies on the centre carrying the
            // whole shape with it, capsules included.
            moved.center += c->normal * (c->depth + 2e-3f);
            ASSERT_FALSE(shapesOverlap(moved, shapes[j]))
                << "kinds " << int(shapes[i].kind) << " " << int(shapes[j].kind) << " at " << i << " " << j;
        }
    }
    // Pairs without a contact skip the checks above, so this count keeps the test from passing on
    // a handful of pairs.
    EXPECT_GT(contacts, 1000);
}

struct ContactCase {
    std::string name;
    Shape a;
    Shape b;
    // Unit direction in which a leaves b by the shortest way. Swapping the shapes flips it, as the
    // sphere and ground cases show, while the depth stays the same.
    Vec3 normal;
    float depth;
};

class ShapeContactTable : public testing::TestWithParam<ContactCase> {};

TEST_P(ShapeContactTable, GivesNormalAndDepth) {
    const ContactCase& c = GetParam();
    const std::optional<ShapeContact> contact = shapeContact(c.a, c.b);
    ASSERT_TRUE(contact.has_value());
    EXPECT_NEAR(contact->normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(contact->normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(contact->normal.z, c.normal.z, 1e-4f);
    EXPECT_NEAR(contact->depth, c.depth, 1e-4f);
}

// The top face lies at y = 0, so the depth of something sunk into it is just how far its lowest
// point is below zero.
const Shape kGround = Shape::box(Vec3(0, -0.5f, 0), Vec3(25, 0.5f, 25));

// Depths can be checked by hand. A sphere of radius 0.5 at height 0.45 reaches down to -0.05,
// giving 0.05. With its centre already inside at -0.1 it must rise 0.1 to the surface plus its
// radius, 0.6 in all. The box by the fence ends at x = -0.4 while the fence begins at -0.5, so the
// way out is 0.1 towards negative x, far shorter than going over the top.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeContactTable,
    testing::Values(
        ContactCase{"SphereSinkingIntoGround", Shape::sphere(Vec3(3, 0.45f, 2), 0.5f), kGround, Vec3(0, 1, 0),
                    0.05f},
        ContactCase{"GroundUnderSphere", kGround, Shape::sphere(Vec3(3, 0.45f, 2), 0.5f), Vec3(0, -1, 0),
                    0.05f},
        ContactCase{"SphereCentreInsideGround", Shape::sphere(Vec3(0, -0.1f, 0), 0.5f), kGround,
                    Vec3(0, 1, 0), 0.6f},
        ContactCase{"SpheresOverlapping", Shape::sphere(Vec3(1.5f, 0, 0), 1), Shape::sphere(Vec3(0), 1),
                    Vec3(1, 0, 0), 0.5f},
        ContactCase{"BoxSinkingIntoGround", Shape::box(Vec3(1, 0.45f, 1), Vec3(0.5f), yaw(30)), kGround,
                    Vec3(0, 1, 0), 0.05f},
        ContactCase{"BoxAgainstFenceSide", Shape::box(Vec3(-0.9f, 1, 0), Vec3(0.5f)),
                    Shape::box(Vec3(0, 1, 0), Vec3(0.5f, 1, 10)), Vec3(-1, 0, 0), 0.1f},
        ContactCase{"CapsuleLyingInGround", Shape::capsule(Vec3(-1, 0.4f, 0), Vec3(1, 0.4f, 0), 0.5f),
                    kGround, Vec3(0, 1, 0), 0.1f},
        ContactCase{"CapsuleStandingInGround", Shape::capsule(Vec3(0, 0.4f, 0), Vec3(0, 2, 0), 0.5f), kGround,
                    Vec3(0, 1, 0), 0.1f},
        ContactCase{"CapsuleSideAgainstSphere", Shape::capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f),
                    Shape::sphere(Vec3(0.8f, 1, 0), 0.5f), Vec3(-1, 0, 0), 0.2f}),
    [](const testing::TestParamInfo<ContactCase>& info) { return info.param.name; });

struct RayCase {
    std::string name;
    Shape shape;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    bool hit;
    // Compared only for an expected hit; the cases that miss carry zeros here and in the normal as
    // fillers.
    float distance;
    Vec3 normal;
};

class ShapeRaycast : public testing::TestWithParam<RayCase> {};

// Normalises the direction first, so a table may give one such as (0, -1, 1) while distances stay
// in world units: falling 2 units along it covers 2 * sqrt(2).
TEST_P(ShapeRaycast, FindsEntryDistanceAndNormal) {
    const RayCase& c = GetParam();
    const std::optional<ShapeRayHit> hit =
        raycastShape(c.shape, c.origin, glm::normalize(c.direction), c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.hit);
    if (!hit) return;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-4f);
}

const Shape kUnitSphere = Shape::sphere(Vec3(0), 1);
// The caps add the radius beyond the segment's ends, so the post spans y from -0.5 to 2.5 and a
// level ray at 2.6 passes over it.
const Shape kPost = Shape::capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f);

// The range is inclusive: a surface 4 away is hit with a limit of 4 but not 3.99. A ray starting
// inside a shape reports nothing, while one starting on the surface and heading in hits at 0. For
// the rotated box at z = 0.2 the slanted face is met at x = -(1.414 - 0.2), a distance of 3.786.
// At y = -0.3 the lower cap is sqrt(0.25 - 0.09) = 0.4 wide to each side, giving distance 4.6 and
// normal (-0.8, -0.6, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeRaycast,
    testing::Values(
        RayCase{"SphereAhead", kUnitSphere, Vec3(-5, 0, 0), Vec3(1, 0, 0), 10, true, 4, Vec3(-1, 0, 0)},
        RayCase{"SphereJustInRange", kUnitSphere, Vec3(-5, 0, 0), Vec3(1, 0, 0), 4, true, 4, Vec3(-1, 0, 0)},
        RayCase{"SphereOutOfRange", kUnitSphere, Vec3(-5, 0, 0), Vec3(1, 0, 0), 3.99f, false, 0, Vec3(0)},
        RayCase{"SpherePassedBeside", kUnitSphere, Vec3(-5, 1.01f, 0), Vec3(1, 0, 0), 10, false, 0, Vec3(0)},
        RayCase{"SphereBehind", kUnitSphere, Vec3(5, 0, 0), Vec3(1, 0, 0), 10, false, 0, Vec3(0)},
        RayCase{"StartsInsideSphere", kUnitSphere, Vec3(0.5f, 0, 0), Vec3(1, 0, 0), 10, false, 0, Vec3(0)},
        RayCase{"StartsOnSphereGoingIn", kUnitSphere, Vec3(-1, 0, 0), Vec3(1, 0, 0), 10, true, 0,
                Vec3(-1, 0, 0)},
        RayCase{"DownOntoGround", kGround, Vec3(3, 1, 2), Vec3(0, -1, 0), 5, true, 1, Vec3(0, 1, 0)},
        RayCase{"DownOntoGroundTooShort", kGround, Vec3(3, 1, 2), Vec3(0, -1, 0), 0.5f, false, 0, Vec3(0)},
        RayCase{"DownBesideGround", kGround, Vec3(26, 1, 2), Vec3(0, -1, 0), 5, false, 0, Vec3(0)},
        RayCase{"StartsInsideGround", kGround, Vec3(3, -0.5f, 2), Vec3(0, -1, 0), 5, false, 0, Vec3(0)},
        RayCase{"RotatedBoxFace", Shape::box(Vec3(0), Vec3(1), yaw(45)), Vec3(-5, 0, 0.2f), Vec3(1, 0, 0), 10,
                true, 5 - (kRoot2 - 0.2f), Vec3(-1 / kRoot2, 0, 1 / kRoot2)},
        RayCase{"BoxFromAboveAtAnAngle", kUnitBox, Vec3(0, 3, -2), Vec3(0, -1, 1), 10, true, 2 * kRoot2,
                Vec3(0, 1, 0)},
        RayCase{"CapsuleSide", kPost, Vec3(-5, 1, 0), Vec3(1, 0, 0), 10, true, 4.5f, Vec3(-1, 0, 0)},
        RayCase{"CapsuleTopCap", kPost, Vec3(0, 5, 0), Vec3(0, -1, 0), 10, true, 2.5f, Vec3(0, 1, 0)},
        RayCase{"CapsuleBottomCapFromTheSide", kPost, Vec3(-5, -0.3f, 0), Vec3(1, 0, 0), 10, true,
                5 - std::sqrt(0.25f - 0.09f), Vec3(-std::sqrt(0.25f - 0.09f) / 0.5f, -0.6f, 0)},
        RayCase{"CapsuleMissedAbove", kPost, Vec3(-5, 2.6f, 0), Vec3(1, 0, 0), 10, false, 0, Vec3(0)},
        RayCase{"StartsInsideCapsule", kPost, Vec3(0, 1, 0.2f), Vec3(1, 0, 0), 10, false, 0, Vec3(0)}),
    [](const testing::TestParamInfo<RayCase>& info) { return info.param.name; });

TEST(ShapeAabb, CoversRotatedBoxAndCapsuleTightly) {
    // Yawed 45 degrees, the half extents of 1 along x and z each add 0.707 to the reach on both
    // axes, 1.414 in total, while y keeps 2 - 0.5 = 1.5.
    const Aabb box = shapeAabb(Shape::box(Vec3(1, 2, 3), Vec3(1, 0.5f, 1), yaw(45)));
    EXPECT_NEAR(box.min.x, 1 - kRoot2, 1e-5f);
    EXPECT_NEAR(box.max.x, 1 + kRoot2, 1e-5f);
    EXPECT_NEAR(box.min.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box.max.z, 3 + kRoot2, 1e-5f);
    // Capsule bounds are those of the two segment ends widened by the radius, which is why the
    // flat z direction still spans -0.5 to 0.5.
    const Aabb capsule = shapeAabb(Shape::capsule(Vec3(0, 0, 0), Vec3(2, 4, 0), 0.5f));
    EXPECT_TRUE(approxEqual(capsule.min, Vec3(-0.5f, -0.5f, -0.5f)));
    EXPECT_TRUE(approxEqual(capsule.max, Vec3(2.5f, 4.5f, 0.5f)));
}

TEST(ShapeMove, ShapeFollowsBodyTranslationAndTurn) {
    // A box one unit ahead (+z) of a body at the origin; the body turns 90 degrees about y and moves.
    const Shape box = Shape::box(Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.1f));
    // Takes the body's old pose, then its new one. The quarter turn carries +z to +x, so the
    // offset (0, 0, 1) becomes (1, 0, 0), and the move by 10 puts the centre at 11.
    const Shape moved = moveShapeWithBody(box, Vec3(0), identityQuat(), Vec3(10, 0, 0), yaw(90));
    EXPECT_TRUE(approxEqual(moved.center, Vec3(11, 0, 0)));
    // The centre alone would not show whether the box itself turned, so one of its own axes is
    // followed too.
    EXPECT_TRUE(approxEqual(moved.rotation * Vec3(0, 0, 1), Vec3(1, 0, 0)));
    const Shape capsule = Shape::capsule(Vec3(0, 0, 1), Vec3(0, 0, 3), 0.2f);
    const Shape movedCapsule = moveShapeWithBody(capsule, Vec3(0), identityQuat(), Vec3(0), yaw(90));
    EXPECT_TRUE(approxEqual(movedCapsule.segmentEnd(), Vec3(3, 0, 0)));
}

// A radius of zero is accepted as a point. NaN needs its own case because it compares false with
// every number, so a plain test for negative values lets it through; a quaternion of all zeros
// cannot be normalised into a rotation.
TEST(ShapeValidity, RejectsNegativeAndNonFiniteSizes) {
    EXPECT_TRUE(Shape::sphere(Vec3(0), 0).isValid());
    EXPECT_FALSE(Shape::sphere(Vec3(0), -1).isValid());
    EXPECT_FALSE(Shape::sphere(Vec3(NAN, 0, 0), 1).isValid());
    EXPECT_FALSE(Shape::box(Vec3(0), Vec3(1, -1, 1)).isValid());
    EXPECT_FALSE(Shape::box(Vec3(0), Vec3(1), Quat(0, 0, 0, 0)).isValid());
    EXPECT_FALSE(Shape::capsule(Vec3(0), Vec3(INFINITY, 0, 0), 1).isValid());
}

}  // namespace
