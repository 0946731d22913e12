/*
 * Checks that a Ref reads its node or component while that lives and turns empty once it is freed,
 * whether by a frame's end, flushDestroyed or the scene's teardown. Probe gives the tests a
 * component that itself holds a reference, so nodes can point at each other. The last test makes
 * thousands of random changes to a set of references and compares them with plain pointers kept
 * alongside.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace {
class Probe : public Component {
public:
    COMPONENT_CLONE(Probe)
    Ref<SceneNode> other;
};
}  // namespace

TEST(Ref, ReadsItsTargetUntilTheDeferredDestroyThenEmpty) {
    Scene scene;
    SceneNode& target = scene.createNode("target");
    Probe& probe = target.addComponent<Probe>();
    const Ref<SceneNode> toNode = &target;
    const Ref<Probe> toComponent = &probe;
    const Ref<const SceneNode> toConst = &target;
    // Made from another Ref by conversion to the base class. It has to follow the target on its
    // own account and empty along with the others.
    const Ref<Component> toBase = toComponent;
    scene.start();
    scene.destroy(target);
    EXPECT_EQ(toNode, &target) << "the node lives to the end of the frame";
    EXPECT_EQ(toBase, &probe);
    scene.frame(0.1f);
    EXPECT_FALSE(toNode);
    EXPECT_FALSE(toComponent);
    EXPECT_FALSE(toConst);
    EXPECT_FALSE(toBase);
}

TEST(Ref, ADescendantGoesWithItsAncestorAndOutlivesNothing) {
    // Declared outside the block so that they outlive the scene and can be read after its
    // teardown.
    Ref<SceneNode> child;
    Ref<Probe> probe;
    {
        Scene scene;
        SceneNode& parent = scene.createNode("parent");
        SceneNode& c = scene.createNode("child", &parent);
        child = &c;
        probe = &c.addComponent<Probe>();
        // Nodes that refer to each other are freed in either order at teardown.
        probe->other = &parent;
        parent.addComponent<Probe>().other = &c;
        scene.destroy(parent);
        // Frees what is pending at once, without running a frame. The child was not destroyed by
        // name; it goes because its parent does.
        scene.flushDestroyed();
        EXPECT_FALSE(child);
        EXPECT_FALSE(probe);
        SceneNode& a = scene.createNode("a");
        SceneNode& b = scene.createNode("b");
        a.addComponent<Probe>().other = &b;
        b.addComponent<Probe>().other = &a;
        // The reference emptied above is used again. Nodes a and b point at each other and are not
        // destroyed here, so the scene's teardown has to free them; a Ref does not keep its target
        // alive.
        probe = b.getComponent<Probe>();
    }
    EXPECT_FALSE(probe) << "the scene's teardown empties references held outside it";
}

// The links are a hand-made list: copies, moves, reassignment and vector growth, against a plain
// model of which target each reference should read, with targets destroyed along the way.
TEST(Ref, RandomCopiesMovesAndDestroysMatchAModel) {
    Scene scene;
    // The fixed seed makes a failure come back at the same step.
    Random random(11);
    constexpr int kTargets = 6;
    constexpr int kRefs = 24;
    std::vector<SceneNode*> targets;
    for (int i = 0; i < kTargets; ++i) targets.push_back(&scene.createNode("t"));
    std::vector<Ref<SceneNode>> refs(kRefs);
    std::vector<SceneNode*> model(kRefs, nullptr);
    std::vector<std::unique_ptr<Ref<SceneNode>>> loose;  // references that come and go
    std::vector<SceneNode*> looseModel;

    for (int step = 0; step < 4000; ++step) {
        const size_t i = size_t(random.rangeInt(0, kRefs));
        const size_t j = size_t(random.rangeInt(0, kRefs));
        const size_t t = size_t(random.rangeInt(0, kTargets));
        switch (random.rangeInt(0, 8)) {
            case 0:
                refs[i] = targets[t];
                model[i] = targets[t];
                break;
            case 1:
                refs[i] = refs[j];
                model[i] = model[j];
                break;
            case 2:
                // Moving an entry onto itself is left out, because the model would null the entry
                // it had just written.
                if (i == j) break;
                refs[i] = std::move(refs[j]);
                model[i] = model[j];
                // A reference that was moved from must read null, not its old target.
                model[j] = nullptr;
                break;
            case 3:
                refs[i] = nullptr;
                model[i] = nullptr;
                break;
            case 4:
                loose.push_back(std::make_unique<Ref<SceneNode>>(refs[i]));
                looseModel.push_back(model[i]);
                break;
            case 5:
                if (loose.empty()) break;
                // Destroys a reference that may sit anywhere among those to its target, so
                // unlinking must work in the middle as well as at the ends. Both lists have the
                // same length here, so j picks the same entry in each.
                loose.erase(loose.begin() + long(j % loose.size()));
                looseModel.erase(looseModel.begin() + long(j % looseModel.size()));
                break;
            case 6: {
                // Grows (and so moves) a vector of references.
                std::vector<Ref<SceneNode>> grown(refs.begin(), refs.end());
                grown.emplace_back(targets[t]);
                // Drops the extra entry again, so the contents equal refs and the model needs no
                // change. After the swap below, the old references die with this block.
                grown.pop_back();
                refs.swap(grown);
                break;
            }
            case 7: {
                SceneNode* doomed = targets[t];
                scene.destroy(*doomed);
                scene.flushDestroyed();
                for (auto& m : model)
                    if (m == doomed) m = nullptr;
                for (auto& m : looseModel)
                    if (m == doomed) m = nullptr;
                // The new node may be given the freed address. A reference that missed the destroy
                // would then look valid, but the model expects null there.
                targets[t] = &scene.createNode("t");
                break;
            }
        }
        // Comparing everything after each step makes a mistake show at the step that causes it.
        for (size_t k = 0; k < refs.size(); ++k) ASSERT_EQ(refs[k].get(), model[k]) << "step " << step;
        for (size_t k = 0; k < loose.size(); ++k)
            ASSERT_EQ(loose[k]->get(), looseModel[k]) << "step " << step;
    }
}
