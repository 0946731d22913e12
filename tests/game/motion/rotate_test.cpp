#include <gtest/gtest.h>

#include "game/motion/rotate.h"
#include "platform/core/scene.h"

TEST(Rotate, TurnsAboutTheNodesOwnAxesByAnglesTimesSpeedPerSecond) {
    Scene scene;
    SceneNode& node = scene.createNode("spinner");
    // Tilted first, so that turning about its own y differs from turning about world y.
    node.setWorldRotation(angleAxis(90, Vec3(0, 0, 1)));
    auto& rotate = node.addComponent<Rotate>();
    rotate.speed = 2;
    rotate.eulerAngles = Vec3(0, 45, 0);
    for (int i = 0; i < 10; ++i) scene.frame(0.1f);
    const Quat expected = angleAxis(90, Vec3(0, 0, 1)) * angleAxis(90, Vec3(0, 1, 0));
    EXPECT_NEAR(std::fabs(glm::dot(node.worldRotation(), expected)), 1.0f, 1e-5f);
}
