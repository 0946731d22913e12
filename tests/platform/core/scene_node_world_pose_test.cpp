/*
 * Runs one change per test case on a chain of three nodes and checks the world pose of the lowest
 * one. The shared test body builds the chain, reads the pose so there is something to remember,
 * moves the root and reads again. Only then does it apply the case's change and compare the result
 * with a hand-computed position and with transformPoint.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace {
struct PoseChangeCase {
    std::string name;
    // Changes the chain root -> child -> grandchild (or the extra node `other`) after the
    // grandchild's world pose was read once.
    std::function<void(SceneNode& root, SceneNode& child, SceneNode& grandchild, SceneNode& other)> change;
    // Expected after the change, which starts from root (2,0,0), child (0,1,0) and grandchild
    // (0,0,1), a sum of (2,1,1).
    Vec3 grandchildPosition;
};

class SceneNodeWorldPose : public testing::TestWithParam<PoseChangeCase> {};
}  // namespace

// A remembered world pose must follow every change above it, also when the node in between
// never had its own position asked for.
TEST_P(SceneNodeWorldPose, RememberedPoseFollowsChangesAboveIt) {
    Scene scene;
    SceneNode& root = scene.createNode("root");
    SceneNode& child = scene.createNode("child", &root);
    SceneNode& grandchild = scene.createNode("grandchild", &child);
    SceneNode& other = scene.createNode("other");
    root.setLocalPosition(Vec3(1, 0, 0));
    child.setLocalPosition(Vec3(0, 1, 0));
    grandchild.setLocalPosition(Vec3(0, 0, 1));
    other.setLocalPosition(Vec3(0, 10, 0));

    ASSERT_TRUE(approxEqual(grandchild.worldPosition(), Vec3(1, 1, 1)));
    // Only the grandchild has been read so far. If the root's change stopped at the child because
    // nothing is remembered there, the grandchild would still report (1,1,1).
    root.setLocalPosition(Vec3(2, 0, 0));
    ASSERT_TRUE(approxEqual(grandchild.worldPosition(), Vec3(2, 1, 1)))
        << "read while the child's stays unknown";

    GetParam().change(root, child, grandchild, other);
    const Vec3 got = grandchild.worldPosition();
    EXPECT_TRUE(approxEqual(got, GetParam().grandchildPosition)) << got.x << " " << got.y << " " << got.z;
    // Exact comparison on purpose: the remembered position may not differ from the computed one
    // even by rounding.
    EXPECT_EQ(got, grandchild.transformPoint(Vec3(0)) - Vec3(0)) << "the same bits as the uncached walk";
    // The root stays in this product even where the child has left it. That holds because no case
    // both turns the root and reparents the child.
    EXPECT_EQ(grandchild.worldRotation(),
              root.worldRotation() * child.localRotation() * grandchild.localRotation());
}

// Scaling the root doubles the (0,1,1) offset below it but not its own position, hence (2,2,2).
// Passing false to setParent keeps the local position, so under `other` the sum is (0,10,0) +
// (0,1,0) + (0,0,1).
INSTANTIATE_TEST_SUITE_P(
    Changes, SceneNodeWorldPose,
    testing::Values(
        PoseChangeCase{
            "RootMovesAgain",
            [](SceneNode& r, SceneNode&, SceneNode&, SceneNode&) { r.setLocalPosition(Vec3(5, 0, 0)); },
            Vec3(5, 1, 1)},
        PoseChangeCase{"RootTurns",
                       [](SceneNode& r, SceneNode&, SceneNode&, SceneNode&) {
                           // A quarter turn about Y takes +Z to +X, so the offset (0,1,1) becomes
                           // (1,1,0); adding the root's (2,0,0) gives (3,1,0).
                           r.setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));
                       },
                       Vec3(3, 1, 0)},
        PoseChangeCase{"RootScales",
                       [](SceneNode& r, SceneNode&, SceneNode&, SceneNode&) { r.setLocalScale(Vec3(2)); },
                       Vec3(2, 2, 2)},
        PoseChangeCase{
            "ChildMovesInWorld",
            [](SceneNode&, SceneNode& c, SceneNode&, SceneNode&) { c.setWorldPosition(Vec3(0, 0, 0)); },
            Vec3(0, 0, 1)},
        PoseChangeCase{"ChildMovesUnderAnotherParent",
                       [](SceneNode&, SceneNode& c, SceneNode&, SceneNode& o) { c.setParent(&o, false); },
                       Vec3(0, 11, 1)},
        PoseChangeCase{"ChildBecomesARoot",
                       [](SceneNode&, SceneNode& c, SceneNode&, SceneNode&) { c.setParent(nullptr, false); },
                       Vec3(0, 1, 1)}),
    [](const testing::TestParamInfo<PoseChangeCase>& info) { return info.param.name; });
