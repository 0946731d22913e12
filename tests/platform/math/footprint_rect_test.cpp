/*
 * Checks a flat, turned rectangle, given as centre, half sizes and yaw in degrees, against
 * quaternion rotation and distances worked out by hand. It lies in the ground plane, so the y of a
 * Vec2 stands for world z throughout. The cases cover placement in both directions, then distance
 * and containment, bounds, and which values count as valid.
 */
#include "platform/math/footprint_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FootprintRect, YawTurnsTheBoxLikeANodeRotation) {
    const float yaws[] = {0.0f, 30.0f, 90.0f, -45.0f, 180.0f, 275.0f};
    const Vec2 locals[] = {{1, 0}, {0, 1}, {2, -0.5f}, {-1.5f, 3}};
    for (const float yaw : yaws) {
        const FootprintRect r{{3, -2}, {2, 1}, yaw};
        const Quat q = quatFromEuler(Vec3(0, yaw, 0));
        for (const Vec2& l : locals) {
            // At yaw 90, local (1, 0) lands at (0, -1) from the centre and (0, 1) at (1, 0), so a
            // turn with the opposite sign fails here.
            const Vec3 w = q * Vec3(l.x, 0, l.y);
            const Vec2 world = r.toWorld(l);
            EXPECT_NEAR(world.x, 3 + w.x, 1e-5f) << "yaw " << yaw;
            EXPECT_NEAR(world.y, -2 + w.z, 1e-5f) << "yaw " << yaw;
            const Vec2 back = r.toLocal(world);
            EXPECT_NEAR(back.x, l.x, 1e-5f);
            EXPECT_NEAR(back.y, l.y, 1e-5f);
        }
    }
}

TEST(FootprintRect, DistanceIsExactAroundTheTurnedBox) {
    struct Case {
        float yaw;
        Vec2 point;
        float distance;
    } cases[] = {
        {0, {0, 0}, 0},  {0, {2, 1}, 0},  {0, {3, 0}, 1},  {0, {3, 2}, std::sqrt(2.0f)},
        {0, {0, -4}, 3}, {90, {0, 3}, 1}, {90, {3, 0}, 2}, {45, {2, 0}, std::sqrt(2.0f) - 1},
    };
    for (const Case& c : cases) {
        // Half sizes 2 and 1 swap at yaw 90, which puts (0, 3) 1 away and (3, 0) 2 away.
        const FootprintRect r{{0, 0}, {2, 1}, c.yaw};
        EXPECT_NEAR(r.distanceTo(c.point), c.distance, 1e-5f)
            << c.yaw << " " << c.point.x << "," << c.point.y;
        // Edges belong to the box: the corner (2, 1) at yaw 0 has distance 0 and is contained.
        EXPECT_EQ(r.contains(c.point), c.distance == 0);
    }
}

TEST(FootprintRect, BoundsCoverTheTurnedCorners) {
    const FootprintRect turned{{0, 0}, {2, 1}, 90};
    EXPECT_NEAR(turned.boundsExtents().x, 1, 1e-5f);
    EXPECT_NEAR(turned.boundsExtents().y, 2, 1e-5f);
    const FootprintRect diagonal{{0, 0}, {1, 1}, 45};
    EXPECT_NEAR(diagonal.boundsExtents().x, std::sqrt(2.0f), 1e-5f);
}

TEST(FootprintRect, ValidityRejectsNonFiniteAndNegativeSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero size is valid. The outer parentheses keep the commas inside the braces from splitting
    // the macro argument.
    EXPECT_TRUE((FootprintRect{{0, 0}, {0, 0}, 0}).isValid());
    EXPECT_FALSE((FootprintRect{{nan, 0}, {1, 1}, 0}).isValid());
    EXPECT_FALSE((FootprintRect{{0, 0}, {-1, 1}, 0}).isValid());
    EXPECT_FALSE((FootprintRect{{0, 0}, {1, 1}, std::numeric_limits<float>::infinity()}).isValid());
}
