/*
 * Checks the two kinds of object a scene's registry holds: services it makes and frees itself, and
 * lent objects it only points to. Both are looked up by type, and the services report their calls
 * and their destruction into a list owned by the test.
 */
#include "platform/core/service_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace {
// Notes the order in which a scene's services are called and freed.
class Noting : public SceneService {
public:
    Noting(std::vector<std::string>& notes, std::string name) : _notes(notes), _name(std::move(name)) {}
    ~Noting() override { _notes.push_back("free " + _name); }
    void onFrameStart() override { _notes.push_back(_name); }

private:
    std::vector<std::string>& _notes;
    std::string _name;
};
// A type of its own with no added behaviour, because the type is the lookup key.
class First : public Noting {
    using Noting::Noting;
};
class Second : public Noting {
    using Noting::Noting;
};
struct Lent {
    int value = 0;
};
}  // namespace

TEST(ServiceRegistry, ServicesAreMadeOnceAndCalledInTheOrderTheyWereMade) {
    std::vector<std::string> notes;
    {
        // The inner scope destroys the scene while `notes`, which the services refer to, is still
        // alive.
        Scene scene;
        ServiceRegistry& services = scene.services();
        EXPECT_EQ(services.find<First>(), nullptr);
        Second& second = services.getOrMake<Second>(notes, "second");
        First& first = services.getOrMake<First>(notes, "first");
        // The service already exists, so the new arguments go unused and the name stays "second".
        EXPECT_EQ(&services.getOrMake<Second>(notes, "again"), &second);
        EXPECT_EQ(services.find<First>(), &first);
        scene.frame(0.1f);
        EXPECT_EQ(notes, (std::vector<std::string>{"second", "first"}));
        notes.clear();
    }
    // Freed in the order of making, not in reverse.
    EXPECT_EQ(notes, (std::vector<std::string>{"free second", "free first"}));
}

TEST(ServiceRegistry, LentObjectsAreKeptPerSceneUntilTakenBack) {
    Scene one;
    Scene two;
    Lent a{1}, b{2};
    one.services().lend(&a);
    two.services().lend(&b);
    EXPECT_EQ(one.services().lent<Lent>(), &a);
    EXPECT_EQ(two.services().lent<Lent>(), &b);
    EXPECT_EQ(one.services().find<First>(), nullptr) << "lent objects are not services";
    // Lending null takes the object back; the type must be spelled out, as nullptr cannot supply
    // it.
    one.services().lend<Lent>(nullptr);
    EXPECT_EQ(one.services().lent<Lent>(), nullptr);
    EXPECT_EQ(two.services().lent<Lent>(), &b);
}
