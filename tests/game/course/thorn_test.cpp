/*
 * Checks that a thorn's collider is enabled again by starting the scene and by each later
 * activation.
 */
#include "game/course/thorn.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"

TEST(Thorn, EveryActivationEnablesItsColliderAgain) {
    Scene scene;
    SceneNode& thorn = scene.createNode("Thorn");
    auto& collider = thorn.addComponent<BoxCollider>();
    thorn.addComponent<Thorn>();
    // Off before the start, so the first check cannot pass by default.
    collider.setEnabled(false);
    scene.start();
    EXPECT_TRUE(collider.enabled());
    collider.setEnabled(false);
    thorn.setActive(false);
    thorn.setActive(true);
    EXPECT_TRUE(collider.enabled());
}
