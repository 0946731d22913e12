/*
 * Checks that activating a bomb's node resets it: the explosion goes off, the group and the
 * collider come back on, and a size is drawn and shown in the label. buildBomb wires a bomb to its
 * parts, and useAgain puts those parts in the opposite state before it toggles the node. No frame
 * runs in these tests, so what they see comes from starting the scene, instantiating and
 * activating.
 */
#include "game/course/bomb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text_label.h"

namespace {
struct BombParts {
    Bomb* bomb;
    SceneNode* group;
    ParticleEffect* explosion;
    TextLabel* label;
    Collider* collider;
};

// The label hangs under the group and the explosion beside it, so hiding the group hides the label
// but not the explosion.
BombParts buildBomb(Scene& scene, SceneNode& root, bool withLabel = true) {
    auto& collider = root.addComponent<SphereCollider>();
    auto& bomb = root.addComponent<Bomb>();
    SceneNode& group = scene.createNode("Group", &root);
    auto& explosion = scene.createNode("Explosion", &root).addComponent<ParticleEffect>();
    TextLabel* label = withLabel ? &scene.createNode("Label", &group).addComponent<TextLabel>() : nullptr;
    bomb.SetParts(label, &group, &explosion);
    return {&bomb, &group, &explosion, label, &collider};
}

// Leaves the bomb the way an explosion leaves it, then takes it out of the pool again.
void useAgain(const BombParts& p) {
    p.explosion->node().setActive(true);
    p.group->setActive(false);
    p.collider->setEnabled(false);
    // The node is still active here, so it has to go off first for the next line to be a real
    // change.
    p.bomb->node().setActive(false);
    p.bomb->node().setActive(true);
}
}  // namespace

TEST(Bomb, EveryActivationRearmsItAndShowsOneOfOneTwoThreeAboutEquallyOften) {
    Scene scene(SceneConfig{42});
    const BombParts p = buildBomb(scene, scene.createNode("Bomb"));
    scene.start();
    std::map<int, int> seen;
    constexpr int kUses = 3000;
    for (int i = 0; i < kUses; ++i) {
        useAgain(p);
        ASSERT_FALSE(p.explosion->node().activeSelf());
        ASSERT_TRUE(p.group->activeSelf());
        ASSERT_TRUE(p.collider->enabled());
        ASSERT_EQ(p.label->text(), std::to_string(p.bomb->Size()));
        ++seen[p.bomb->Size()];
    }
    ASSERT_EQ(seen.size(), 3u) << "only 1, 2 and 3";
    // The tolerance of 100 is nearly four standard deviations: a fair draw rarely misses it, while
    // a split of 1200, 900 and 900 would.
    for (const auto& [size, count] : seen) {
        EXPECT_GE(size, 1);
        EXPECT_LE(size, 3);
        // A third is 1000; the standard deviation of the count is about 26.
        EXPECT_NEAR(count, kUses / 3, 100) << "size " << size;
    }
}

TEST(Bomb, AuthoredSizesAreDrawnFromAndAnEmptyListKeepsTheLastSize) {
    Scene scene;
    const BombParts p = buildBomb(scene, scene.createNode("Bomb"), false);
    // A list of one makes the draw certain, and 7 lies outside the default 1 to 3, so it can only
    // come from this list.
    p.bomb->SetPossibleSizes({7});
    scene.start();
    EXPECT_EQ(p.bomb->Size(), 7);

    p.bomb->SetPossibleSizes({});
    // Capturing starts after the first activation, so the one error counted below belongs to the
    // empty list.
    LogCapture log;
    useAgain(p);
    EXPECT_EQ(p.bomb->Size(), 7);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_FALSE(p.explosion->node().activeSelf()) << "re-armed all the same";
    EXPECT_TRUE(p.collider->enabled());
}

TEST(Bomb, AClonedBombUsesItsOwnParts) {
    Scene scene;
    SceneNode& t = scene.createTemplate("Bomb");
    buildBomb(scene, t);
    scene.start();
    SceneNode& a = scene.instantiate(t);
    SceneNode& b = scene.instantiate(t);
    // If b's bomb pointed at a's parts, b's reset would switch this explosion off again.
    a.findChild("Explosion")->setActive(true);
    b.setActive(false);
    b.setActive(true);
    EXPECT_TRUE(a.findChild("Explosion")->activeSelf()) << "b's activation left a alone";
    EXPECT_FALSE(b.findChild("Explosion")->activeSelf());
    EXPECT_EQ(b.findChild("Group")->findChild("Label")->getComponent<TextLabel>()->text(),
              std::to_string(b.getComponent<Bomb>()->Size()));
}
