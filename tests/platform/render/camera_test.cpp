/*
 * Checks that the camera's ways of relating world and screen agree: projecting points, building
 * matrices and casting rays back from the screen. Expected values come from geometry, from glm, or
 * from sending a point out and back. Most tests repeat over several poses, because a mistake in
 * axis order or handedness can stay hidden when the camera is unrotated. Screen points are in
 * pixels from the bottom-left corner, with the distance along the view direction as z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"

namespace {
struct PoseCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
};

// Ordered from no rotation to all three angles at once, so the first pose that fails hints at
// which angle is mishandled. Two tests pick entries by index, so the order matters.
const PoseCase kPoses[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}},
    {"raised and pitched down", {0, 12, -8}, {40, 0, 0}},
    {"yawed", {3, 1, 2}, {0, 90, 0}},
    {"yawed pitched and rolled", {-5, 7, 4}, {25, 200, 15}},
};

// Leaves the lens and viewport at their defaults. The 1080 by 1920 viewport is where the centre
// (540, 960) expected below comes from.
Camera cameraAt(const PoseCase& pose) {
    Camera camera;
    camera.setPose(pose.position, quatFromEuler(pose.euler));
    return camera;
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
}  // namespace

TEST(Camera, PointStraightAheadLandsAtTheCentreWithItsDistanceAsDepth) {
    for (const PoseCase& pose : kPoses) {
        const Camera camera = cameraAt(pose);
        const Vec3 screen = camera.worldToScreenPoint(camera.position() + camera.forward() * 25.0f);
        expectNear(screen, Vec3(540, 960, 25), 1e-2f, pose.name);
    }
}

TEST(Camera, PointBehindHasNegativeDepth) {
    const Camera camera = cameraAt(kPoses[3]);
    // Depth is signed distance along forward, so a caller can tell a point behind the camera by
    // its negative z.
    EXPECT_NEAR(camera.worldToScreenPoint(camera.position() - camera.forward() * 4.0f).z, -4.0f, 1e-4f);
}

TEST(Camera, RightAndUpOfTheViewGrowScreenXAndY) {
    for (const PoseCase& pose : kPoses) {
        const Camera camera = cameraAt(pose);
        const Vec3 ahead = camera.position() + camera.forward() * 10.0f;
        EXPECT_GT(camera.worldToScreenPoint(ahead + camera.right()).x, 540.0f) << pose.name;
        EXPECT_GT(camera.worldToScreenPoint(ahead + camera.up()).y, 960.0f) << pose.name;
    }
}

TEST(Camera, EdgesOfTheFieldOfViewLandOnTheViewportEdges) {
    Camera camera;
    camera.setFieldOfView(50.0f);
    camera.setViewportSize(800, 600);
    // Half of the 50 degree vertical angle at distance 10 gives tan(25) * 10 = 4.663 up and down;
    // the 800 by 600 aspect widens that to 6.217 left and right.
    const float halfHeight = std::tan(glm::radians(25.0f)) * 10.0f;
    const float halfWidth = halfHeight * 800.0f / 600.0f;
    expectNear(camera.worldToScreenPoint(Vec3(0, halfHeight, 10)), Vec3(400, 600, 10), 1e-2f, "top");
    expectNear(camera.worldToScreenPoint(Vec3(-halfWidth, -halfHeight, 10)), Vec3(0, 0, 10), 1e-2f,
               "bottom-left");
}

// The renderer draws with the matrices and the UI places labels with worldToScreenPoint: they
// must agree, or labels drift off what they name.
TEST(Camera, MatricesAgreeWithWorldToScreenPoint) {
    Random random(7);
    for (const PoseCase& pose : kPoses) {
        const Camera camera = cameraAt(pose);
        for (int i = 0; i < 50; ++i) {
            // Chosen in camera space with z of at least 1, so the point is in front whatever the
            // pose and the division by w below is well defined.
            const Vec3 local(random.rangeFloat(-5, 5), random.rangeFloat(-5, 5), random.rangeFloat(1, 50));
            const Vec3 world = camera.position() + camera.rotation() * local;
            const glm::vec4 clip = camera.viewProjectionMatrix() * glm::vec4(world, 1.0f);
            const Vec3 ndc = Vec3(clip) / clip.w;
            // Maps -1..1 to pixels, so 0 lands on 540 and 960. For a perspective matrix w is the
            // distance along the view direction, which is what the screen point carries as z.
            const Vec3 fromMatrices((ndc.x + 1) * 0.5f * 1080, (ndc.y + 1) * 0.5f * 1920, clip.w);
            expectNear(camera.worldToScreenPoint(world), fromMatrices, 5e-2f, pose.name);
        }
    }
}

// The projection is built with our tan; it is glm::perspective's matrix, depth row included.
TEST(Camera, ProjectionIsGlmsPerspective) {
    for (const PoseCase& pose : kPoses) {
        const Camera camera = cameraAt(pose);
        const glm::mat4 ours = camera.projectionMatrix();
        const glm::mat4 theirs = glm::perspective(glm::radians(camera.fieldOfView()), camera.aspect(),
                                                  camera.nearClip(), camera.farClip());
        // The allowance grows with entries larger than 1: at 60 degrees the vertical scale is 1 /
        // tan(30) = 1.732, which may differ by about 0.000017.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(ours[col][row], theirs[col][row],
                            1e-5f * std::max(1.0f, std::abs(theirs[col][row])))
                    << pose.name << " [" << col << "][" << row << "]";
    }
}

TEST(Camera, RayThroughAProjectedPointPassesThroughIt) {
    Random random(11);
    for (const PoseCase& pose : kPoses) {
        const Camera camera = cameraAt(pose);
        for (int i = 0; i < 50; ++i) {
            const Vec3 local(random.rangeFloat(-3, 3), random.rangeFloat(-3, 3), random.rangeFloat(1, 30));
            const Vec3 world = camera.position() + camera.rotation() * local;
            const Ray ray = camera.screenPointToRay(camera.worldToScreenPoint(world));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // Distance along the ray to the spot nearest the point. It must be positive, or the
            // ray would be pointing away, and that spot must coincide with the point.
            const float along = glm::dot(world - ray.origin, ray.direction);
            EXPECT_GT(along, 0.0f) << pose.name;
            EXPECT_LT(glm::length(ray.getPoint(along) - world), 1e-3f) << pose.name;
        }
    }
}

TEST(Camera, RayThroughTheCentreStartsOnTheNearPlaneAlongForward) {
    const Camera camera = cameraAt(kPoses[1]);
    // A screen z of 0 still gives a ray starting on the near plane, not at the camera's position.
    const Ray ray = camera.screenPointToRay(Vec3(540, 960, 0));
    expectNear(ray.origin, camera.position() + camera.forward() * camera.nearClip(), 1e-4f, "origin");
    expectNear(ray.direction, camera.forward(), 1e-5f, "direction");
}

// Each setter gets one unusable value: an empty width, an angle whose half has no finite tangent,
// and a near plane beyond the far one. Each must log one error and keep the old values, and the
// valid height of 720 is dropped together with the bad width.
TEST(Camera, InvalidLensAndViewportAreRefusedWithAnError) {
    LogCapture log;
    Camera camera;
    camera.setViewportSize(0, 720);
    camera.setFieldOfView(180.0f);
    camera.setClipPlanes(5.0f, 1.0f);
    EXPECT_EQ(log.errors().size(), 3u);
    EXPECT_EQ(camera.pixelWidth(), 1080);
    EXPECT_EQ(camera.pixelHeight(), 1920);
    EXPECT_EQ(camera.fieldOfView(), 60.0f);
    EXPECT_EQ(camera.nearClip(), 0.3f);
    EXPECT_EQ(camera.farClip(), 1000.0f);
}
