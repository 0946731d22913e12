#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace {
std::vector<std::string> g_calls;

// Overrides only the hooks named in `hooks` ("t" tick, "l" lateTick, "p" physicsTick).
class Partial : public Component {
public:
    Partial(std::string name, std::string hooks) : name(std::move(name)), hooks(std::move(hooks)) {}
    COMPONENT_CLONE(Partial)
    std::string name;
    std::string hooks;
    void tick() override {
        if (hooks.find('t') == std::string::npos) return Component::tick();
        g_calls.push_back(name + ".tick");
    }
    void lateTick() override {
        if (hooks.find('l') == std::string::npos) return Component::lateTick();
        g_calls.push_back(name + ".late");
    }
    void physicsTick() override {
        if (hooks.find('p') == std::string::npos) return Component::physicsTick();
        g_calls.push_back(name + ".physics");
    }
};

class BareComponent : public Component {
public:
    COMPONENT_CLONE(BareComponent)
};

std::vector<std::string> frame(Scene& scene, float dt = 0.02f) {
    g_calls.clear();
    scene.frame(dt);
    return g_calls;
}
}  // namespace

// Components whose hooks are the empty base versions drop out of the loops; the others keep
// their order through deactivation, destruction (which compacts the component list) and clones.
TEST(SceneHookLoop, SkippedHooksLeaveTheOrderOfTheOthersIntact) {
    Scene scene;
    SceneNode& a = scene.createNode("a");
    a.addComponent<Partial>("a", "tl");
    scene.createNode("bare").addComponent<BareComponent>();
    SceneNode& b = scene.createNode("b");
    b.addComponent<Partial>("b", "l");
    SceneNode& c = scene.createNode("c");
    c.addComponent<Partial>("c", "tp");

    using Calls = std::vector<std::string>;
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "a.tick", "c.tick", "a.late", "b.late"}));
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "a.tick", "c.tick", "a.late", "b.late"}));

    a.setActive(false);
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "c.tick", "b.late"}));

    scene.destroy(b);
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "c.tick", "b.late"}));
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "c.tick"}));

    a.setActive(true);
    scene.instantiate(c);
    EXPECT_EQ(frame(scene), (Calls{"c.physics", "c.physics", "a.tick", "c.tick", "c.tick", "a.late"}));
}
