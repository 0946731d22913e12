/*
 * Checks that Destroy marks a clone as pending at once and that the next frame removes it with its
 * child, while its sibling and the template stay.
 */
#include "game/course/die.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"

TEST(Die, DestroyRemovesOnlyItsOwnCloneWithEverythingUnderItAtTheEndOfTheFrame) {
    Scene scene;
    SceneNode& effect = scene.createTemplate("Puff");
    effect.addComponent<Die>();
    scene.createNode("Smoke", &effect);
    scene.start();
    SceneNode& first = scene.instantiate(effect);
    SceneNode& second = scene.instantiate(effect);
    scene.frame(0.02f);
    // Only the difference from this count is checked, so it does not matter whether the template's
    // nodes are included.
    const size_t nodes = scene.nodeCount();

    first.getComponent<Die>()->Destroy();
    EXPECT_TRUE(first.isPendingDestroy());
    scene.frame(0.02f);
    EXPECT_EQ(scene.nodeCount(), nodes - 2) << "the clone and its child";
    EXPECT_EQ(scene.roots().size(), 1u);
    EXPECT_EQ(scene.roots()[0], &second);
    EXPECT_NE(second.findChild("Smoke"), nullptr);
    EXPECT_NE(effect.findChild("Smoke"), nullptr) << "the template stays";
}
