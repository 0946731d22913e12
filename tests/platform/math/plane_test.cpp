/*
 * Checks that a plane built from a point and a normal of any length moves a query to the nearest
 * point on it. Each table row runs as its own test, and two plain tests cover the stored fields
 * and the default plane.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/math/plane.h"

namespace {
struct PlaneCase {
    const char* name;
    Vec3 normal;
    Vec3 point;
    Vec3 query;
    Vec3 closest;
};

class PlaneClosestPoint : public ::testing::TestWithParam<PlaneCase> {};
}  // namespace

TEST_P(PlaneClosestPoint, ProjectsAlongTheUnitNormal) {
    const PlaneCase& c = GetParam();
    // For normal (0, 2, 0) through y = 3, a query at y = 7 is 4 above and lands on y = 3. Left at
    // length 2, the normal would give a distance of 8 and a move of 16, ending at y = -9.
    const Plane plane = Plane::fromNormalAndPoint(c.normal, c.point);
    const Vec3 got = plane.closestPoint(c.query);
    EXPECT_NEAR(got.x, c.closest.x, 1e-5f);
    EXPECT_NEAR(got.y, c.closest.y, 1e-5f);
    EXPECT_NEAR(got.z, c.closest.z, 1e-5f);
}

// TinyNormal shows that very short normals count as zero: normalising (1e-5, 0, 0) would pull x
// from 4 to 1.
INSTANTIATE_TEST_SUITE_P(Planes, PlaneClosestPoint,
                         ::testing::Values(
                             // A long normal must not scale the projection.
                             PlaneCase{"LongUpNormal", {0, 2, 0}, {0, 3, 0}, {5, 7, -1}, {5, 3, -1}},
                             PlaneCase{"PointBelow", {0, 1, 0}, {0, 3, 0}, {1, -2, 1}, {1, 3, 1}},
                             PlaneCase{"Tilted", {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}},
                             PlaneCase{"TiltedOffCentre", {0, 0, -3}, {2, 2, 4}, {9, 9, 9}, {9, 9, 4}},
                             PlaneCase{"PointOnPlane", {1, 0, 0}, {2, 0, 0}, {2, 5, 6}, {2, 5, 6}},
                             // A vanishing normal makes a plane that moves nothing.
                             PlaneCase{"ZeroNormal", {0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
                             PlaneCase{"TinyNormal", {1e-5f, 0, 0}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}}),
                         [](const ::testing::TestParamInfo<PlaneCase>& info) {
                             // The row's name becomes part of the test name, so it must be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST(Plane, KeepsAUnitNormalAndTheSignedDistanceOfTheOrigin) {
    const Plane plane = Plane::fromNormalAndPoint({0, 0, 4}, {7, 8, 2});
    EXPECT_FLOAT_EQ(plane.normal.z, 1.0f);
    // The stored distance is minus the dot product of unit normal and point, -(1 * 2). At z = 5
    // the signed distance is therefore 5 - 2 = 3.
    EXPECT_FLOAT_EQ(plane.distance, -2.0f);
    EXPECT_FLOAT_EQ(plane.signedDistance({0, 0, 5}), 3.0f);
}

TEST(Plane, DefaultIsAllZero) {
    const Plane plane;
    EXPECT_EQ(plane.normal, Vec3(0, 0, 0));
    EXPECT_EQ(plane.distance, 0.0f);
}
