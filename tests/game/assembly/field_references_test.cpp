// Every reference a component of the shipped field holds, with its target destroyed in the
// middle of play: the frames after it read the reference as empty (run this under ASan too).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "support/field_rig.h"

namespace {
// A level with two pens, two sheep colours and wolves, so that most kinds of component are there.
const char* const kLevels = R"({"levels": [
  {"Level": 1, "Timer": 60, "PlayerPlacement": "Bottom", "Finishes": ["TopLeft", "TopRight"],
   "Flocks": [
     {"FlockPlacement": "CenterLeft", "FlockAgentType": "Sheep", "MaxAgentCount": 3, "Noise": 0.5, "ColorIndex": 0},
     {"FlockPlacement": "CenterRight", "FlockAgentType": "Sheep", "MaxAgentCount": 3, "Noise": 0.5, "ColorIndex": 1},
     {"FlockPlacement": "CenterCenter", "FlockAgentType": "Other", "MaxAgentCount": 2, "Noise": 1.0}]}
]})";

// What one component's visiting function reports, in order: the target and the node it lives on.
class Collect : public ReferenceVisitor {
public:
    std::vector<const void*> targets;
    std::vector<SceneNode*> nodes;
    void visitNode(SceneNode*& ref) override {
        targets.push_back(ref);
        nodes.push_back(ref);
    }
    void visitComponent(Component*& ref) override {
        targets.push_back(ref);
        nodes.push_back(ref ? &ref->node() : nullptr);
    }
};

Collect referencesOf(Component& c) {
    Collect collect;
    c.visitReferences(collect);
    return collect;
}

void forEachNode(SceneNode& node, const std::function<void(SceneNode&)>& fn) {
    fn(node);
    for (SceneNode* child : node.children()) forEachNode(*child, fn);
}

// The scene's components in a fixed order, so that two rigs built alike list them alike.
std::vector<Component*> componentsOf(Scene& scene) {
    std::vector<Component*> out;
    for (SceneNode* root : scene.roots())
        forEachNode(*root, [&](SceneNode& n) {
            for (const auto& c : n.components()) out.push_back(c.get());
        });
    return out;
}

// Play is under way, with the dog walking up the field.
void playAWhile(FieldRig& rig) {
    rig.startPlay();
    rig.run(0.5);
}

struct Case {
    std::string holder;  // the component's class
    size_t holderIndex;  // in componentsOf
    size_t slot;         // in its visiting order
};

// One case per class and reference slot, on the first component of the class where the slot
// holds a target that the component does not go down with.
std::vector<Case> casesOf(Scene& scene) {
    std::vector<Case> cases;
    std::set<std::pair<std::string, size_t>> seen;
    const std::vector<Component*> all = componentsOf(scene);
    for (size_t i = 0; i < all.size(); ++i) {
        Component& component = *all[i];
        const Collect refs = referencesOf(component);
        const std::string type = typeid(component).name();
        for (size_t k = 0; k < refs.targets.size(); ++k) {
            SceneNode* target = refs.nodes[k];
            if (!target) continue;
            SceneNode& holder = all[i]->node();
            if (target == &holder || holder.isDescendantOf(*target)) continue;
            if (seen.insert({type, k}).second) cases.push_back({type, i, k});
        }
    }
    return cases;
}
}  // namespace

TEST(FieldReferences, EveryReferenceReadsEmptyOnceItsTargetIsDestroyed) {
    std::vector<Case> cases;
    {
        FieldRig rig(kLevels);
        playAWhile(rig);
        cases = casesOf(rig.scene);
    }
    ASSERT_GT(cases.size(), 40u) << "the field should hold references of many kinds";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder + " slot " + std::to_string(c.slot));
        LogCapture log;
        FieldRig rig(kLevels);
        playAWhile(rig);
        const std::vector<Component*> all = componentsOf(rig.scene);
        ASSERT_LT(c.holderIndex, all.size());
        Component& holder = *all[c.holderIndex];
        const Ref<Component> holderRef = &holder;
        ASSERT_EQ(typeid(holder).name(), c.holder) << "two rigs built alike differ";
        const Collect before = referencesOf(holder);
        ASSERT_LT(c.slot, before.targets.size());

        // Held here as well, to tell afterwards which of the first targets still exist.
        std::vector<Ref<SceneNode>> targetNodes(before.nodes.begin(), before.nodes.end());
        Ref<SceneNode> doomed = before.nodes[c.slot];
        rig.scene.destroy(*doomed);
        rig.run(1.0);
        ASSERT_FALSE(doomed) << "the target was not destroyed";
        if (!holderRef) continue;  // the game took the holder away too

        std::set<const void*> live;
        for (Component* comp : componentsOf(rig.scene)) {
            live.insert(comp);
            live.insert(&comp->node());
        }
        for (size_t k = 0; k < before.targets.size(); ++k)
            if (targetNodes[k]) live.insert(before.targets[k]);
        const Collect after = referencesOf(holder);
        for (size_t k = 0; k < after.targets.size(); ++k)
            if (after.targets[k]) {
                EXPECT_TRUE(live.count(after.targets[k])) << "reference " << k << " dangles";
            }
    }
}
