/*
 * Plays small scenes in frames of 0.02 seconds and checks what physics reports back: zone events,
 * resting positions, forces and query results. Changes are made between frames and read after at
 * least one more, since the world picks them up when it steps. Contact hooks write lines into one
 * global list in the order they are called, and the tests compare the whole list, so a repeated,
 * missing or misplaced event fails as surely as a wrong one. Tests that loop over variants build a
 * new scene each time, so that nothing carries over from the last.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace {
// Shared by the recorders of every scene in this process, so it has to be emptied before each test
// and again at the start of each looped variant.
std::vector<std::string> g_contacts;

// Writes the receiving node first and the other node second. A pair therefore leaves two lines
// when both nodes carry a recorder and one line when only one does.
class ContactRecorder : public Component {
public:
    COMPONENT_CLONE(ContactRecorder)
    void onZoneEnter(Collider& other) override {
        g_contacts.push_back(node().name() + " enter " + other.node().name());
    }
    void onZoneExit(Collider& other) override {
        g_contacts.push_back(node().name() + " exit " + other.node().name());
    }
    // Solid contacts land in the same list, so a test that expects zone lines alone also fails if
    // a bump turns up.
    void onBump(const Collision& c) override {
        g_contacts.push_back(node().name() + " bump " + c.otherNode().name());
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_contacts.clear(); }

    // Keeps the collider's default radius. The optional body is kinematic, so gravity leaves it
    // alone and the node stays where the test puts it.
    SceneNode& trigger(const std::string& name, Vec3 at, bool withBody) {
        SceneNode& n = scene.createNode(name);
        n.setWorldPosition(at);
        n.addComponent<SphereCollider>().isTrigger = true;
        if (withBody) n.addComponent<PhysicsBody>().setKinematic(true);
        n.addComponent<ContactRecorder>();
        return n;
    }
    // The box is 1 high and centred at -0.5, which puts its top at y = 0. Collider sizes are full
    // widths, so it ends 25 from the origin in x and z.
    SceneNode& ground() {
        SceneNode& g = scene.createNode("Ground");
        g.setLayer(Layers::of(scene).index("WalkableGround"));
        auto& box = g.addComponent<BoxCollider>();
        box.size = Vec3(50, 1, 50);
        box.center = Vec3(0, -0.5f, 0);
        return g;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) scene.frame(0.02f);
    }
    Scene scene;
};
}  // namespace

TEST_F(PhysicsWorldTest, ZoneEventsReachBothNodesOnceAndDisablingSendsNoExit) {
    SceneNode& dog = trigger("Dog", Vec3(0, 0, 0), true);
    SceneNode& sheep = trigger("Sheep", Vec3(5, 0, 0), true);
    sheep.getComponent<ContactRecorder>()->setEnabled(false);  // hooks still arrive
    step();
    EXPECT_TRUE(g_contacts.empty());

    dog.setWorldPosition(Vec3(4.5f, 0, 0));
    // Three frames in contact still give one enter for each node: staying inside is not reported
    // again. The node created first is told first.
    step(3);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Dog enter Sheep", "Sheep enter Dog"}));

    g_contacts.clear();
    dog.setWorldPosition(Vec3(-5, 0, 0));
    step();
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Dog exit Sheep", "Sheep exit Dog"}));

    g_contacts.clear();
    dog.setWorldPosition(Vec3(4.5f, 0, 0));
    step();
    // Unlike moving away, switching the collider off ends the contact silently. The world must
    // also forget the pair, or switching it on again in the same place would not count as a new
    // enter.
    sheep.getComponent<SphereCollider>()->setEnabled(false);
    step();
    sheep.getComponent<SphereCollider>()->setEnabled(true);
    step();
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Dog enter Sheep", "Sheep enter Dog", "Dog enter Sheep",
                                                    "Sheep enter Dog"}))
        << "no exit on disable; back and still touching is a new enter";
}

// The spheres are 0.5 apart, the same spacing that gives enters in the test above, so the missing
// bodies are the only reason for silence.
TEST_F(PhysicsWorldTest, TriggersWithoutBodiesMakeNoZoneEvents) {
    trigger("A", Vec3(0, 0, 0), false);
    trigger("B", Vec3(0.5f, 0, 0), false);
    step(2);
    EXPECT_TRUE(g_contacts.empty());
}

TEST_F(PhysicsWorldTest, ADroppedCoinFallsAndRestsOnTheGround) {
    ground();
    SceneNode& coin = scene.createNode("Coin");
    coin.setWorldPosition(Vec3(0, 3, 0));
    coin.addComponent<SphereCollider>().radius = 0.25f;
    auto& body = coin.addComponent<PhysicsBody>();
    // 200 frames are 4 seconds, ample time for a drop of under 3 units and for settling. At rest
    // the centre sits one radius, 0.25, above the ground's top at 0.
    step(200);
    EXPECT_NEAR(coin.worldPosition().y, 0.25f, 0.02f);

    // The collider stays in the world while its body leaves and comes back; it must move with
    // the body again, or the coin would fall through the ground.
    body.setEnabled(false);
    // The frames between these changes matter: the world has to run once without the body, and
    // once with the collider moved on its own, before the body returns.
    step();
    coin.setWorldPosition(Vec3(0, 3, 0));
    step();
    body.setEnabled(true);
    step(200);
    EXPECT_NEAR(coin.worldPosition().y, 0.25f, 0.02f) << "after the body came back";
}

TEST_F(PhysicsWorldTest, ForceActsOverOneStepDividedByMass) {
    SceneNode& coin = scene.createNode("Coin");
    coin.addComponent<SphereCollider>();
    auto& body = coin.addComponent<PhysicsBody>();
    body.useGravity = false;
    // Started by hand so that the force goes to a body already in play, ahead of the first frame.
    scene.start();
    body.addForce(Vec3(0, 0, -500));
    step();
    // Velocity gained is force * time / mass: -500 * 0.02 = -10 for a mass of 1, which the body
    // has by default. Had the force stayed on, the second frame would bring it to -20.
    EXPECT_NEAR(body.velocity().z, -10.0f, 1e-3f);
    step();
    EXPECT_NEAR(body.velocity().z, -10.0f, 1e-3f) << "plain force mode acts over one step only";
    EXPECT_LT(coin.worldPosition().z, 0.0f);
}

// The node query must name the same nodes as the collider query, also once slots are reused.
TEST_F(PhysicsWorldTest, NodeQueryFollowsTheColliderQueryThroughDestroyAndReuse) {
    PhysicsWorld& physics = scene.service<PhysicsWorld>();
    std::vector<SceneNode*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(&trigger("S" + std::to_string(i), Vec3(0.2f * float(i), 0, 0), true));
    step();
    // Compares the two results position by position, so they must agree in order as well as
    // content. The sphere of radius 2 holds all the spheres made here, the farthest centre being
    // at 0.8.
    auto agree = [&](size_t expected) {
        std::vector<Collider*> colliders;
        std::vector<SceneNode*> nodes;
        physics.overlapSphere(Vec3(0, 0, 0), 2.0f, LayerMask(0xFFFFFFFFu), colliders);
        physics.overlapSphereNodes(Vec3(0, 0, 0), 2.0f, LayerMask(0xFFFFFFFFu), nodes);
        ASSERT_EQ(nodes.size(), colliders.size());
        EXPECT_EQ(nodes.size(), expected);
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i], &colliders[i]->node());
    };
    agree(5);
    // Takes one node away for good and only switches off the collider of another, leaving 5 - 2 =
    // 3 to be found.
    scene.destroy(*made[1]);
    made[3]->getComponent<Collider>()->setEnabled(false);
    step();
    agree(3);
    // A node made after one was destroyed may take over its slot, where a stale node entry would
    // show up. With the switched-off collider back, the count is 3 + 1 + 1 = 5.
    trigger("Reused", Vec3(0.5f, 0, 0), true);
    made[3]->getComponent<Collider>()->setEnabled(true);
    step();
    agree(5);
}

TEST_F(PhysicsWorldTest, QueriesFilterByLayerAndKeepCreationOrder) {
    ground();
    const int sheepLayer = Layers::of(scene).index("Sheep");
    std::vector<SceneNode*> made;
    for (int i = 0; i < 4; ++i) {
        // Placed from far to near, at x = 0.9, 0.6, 0.3 and 0, so results sorted by distance would
        // come out reversed and fail the order checks.
        SceneNode& n = trigger("S" + std::to_string(i), Vec3(0.3f * static_cast<float>(3 - i), 0, 0), true);
        // The third node goes on another layer, to prove that the filter can drop one from the
        // middle without disturbing the order of the rest.
        n.setLayer(i == 2 ? 0 : sheepLayer);
        made.push_back(&n);
    }
    step();
    std::vector<Collider*> out;
    scene.service<PhysicsWorld>().overlapSphere(Vec3(0, 0, 0), 1.5f, LayerMask::of(sheepLayer), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(&out[0]->node(), made[0]);
    EXPECT_EQ(&out[1]->node(), made[1]);
    EXPECT_EQ(&out[2]->node(), made[3]);

    // From y = 1 straight down to the ground's top at 0 is a distance of 1. The second ray, at x =
    // 30, falls past the edge at 25.
    const auto hit = scene.service<PhysicsWorld>().raycast(Vec3(3, 1, 3), Vec3(0, -1, 0), 5,
                                                           Layers::of(scene).named("WalkableGround"));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 1.0f, 1e-4f);
    EXPECT_FALSE(scene.service<PhysicsWorld>()
                     .raycast(Vec3(30, 1, 3), Vec3(0, -1, 0), 5, Layers::of(scene).named("WalkableGround"))
                     .has_value());
}

// Components added during play, in either order: the collider moves with the body and makes
// zone events with it.
TEST_F(PhysicsWorldTest, AColliderAddedBeforeItsBodyIsAttachedToIt) {
    for (const bool colliderFirst : {false, true}) {
        SCOPED_TRACE(colliderFirst ? "collider first" : "body first");
        g_contacts.clear();
        Scene fresh;
        SceneNode& g = fresh.createNode("Ground");
        auto& floor = g.addComponent<BoxCollider>();
        floor.size = Vec3(50, 1, 50);
        floor.center = Vec3(0, -0.5f, 0);
        SceneNode& pen = fresh.createNode("Pen");
        pen.setWorldPosition(Vec3(10, 0, 0));
        pen.addComponent<SphereCollider>().isTrigger = true;
        pen.addComponent<ContactRecorder>();
        // Starting the scene and running a frame first means the components below join a world
        // that is already running.
        fresh.start();
        fresh.frame(0.02f);

        // Both orders must end in the same state: if a collider that came first were not attached
        // to the later body, the coin's sphere would stay behind as it falls.
        auto addBoth = [&](SceneNode& n, bool kinematic) {
            if (colliderFirst) n.addComponent<SphereCollider>().radius = 0.25f;
            n.addComponent<PhysicsBody>().setKinematic(kinematic);
            if (!colliderFirst) n.addComponent<SphereCollider>().radius = 0.25f;
        };
        SceneNode& coin = fresh.createNode("Coin");
        coin.setWorldPosition(Vec3(0, 3, 0));
        addBoth(coin, false);
        SceneNode& sheep = fresh.createNode("Sheep");
        sheep.setWorldPosition(Vec3(10, 0, 0));
        addBoth(sheep, true);
        for (int i = 0; i < 200; ++i) fresh.frame(0.02f);
        EXPECT_NEAR(coin.worldPosition().y, 0.25f, 0.02f) << "rests on the ground";
        // Only the pen has a recorder, hence one line, and 200 frames of overlap add no more. One
        // body in the pair, here the sheep's, is enough for zone events.
        EXPECT_EQ(g_contacts, (std::vector<std::string>{"Pen enter Sheep"}));
    }
}

// A shape edited in place reaches the world at the next step, with nothing moved.
TEST_F(PhysicsWorldTest, AColliderShapeChangeReachesTheWorldWithoutAMove) {
    struct Case {
        const char* what;
        std::function<void(SphereCollider&)> before, after;
    };
    // Each variant begins in a state that gives no event and changes one property to give one. The
    // sheep's near side is at 2 - 0.25 = 1.75, so radius 0.5 falls short and 3 reaches it, while a
    // centre at -10 is out of reach even with radius 3.
    const Case cases[] = {
        {"radius grown", [](SphereCollider& c) { c.radius = 0.5f; }, [](SphereCollider& c) { c.radius = 3; }},
        {"centre moved", [](SphereCollider& c) { c.center = Vec3(-10, 0, 0); },
         [](SphereCollider& c) { c.center = Vec3(0, 0, 0); }},
        {"made a trigger", [](SphereCollider& c) { c.isTrigger = false; },
         [](SphereCollider& c) { c.setTrigger(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_contacts.clear();
        Scene fresh;
        SceneNode& pen = fresh.createNode("Pen");
        auto& zone = pen.addComponent<SphereCollider>();
        zone.isTrigger = true;
        zone.radius = 3;
        // Runs after the common settings so that it can override one of them.
        c.before(zone);
        SceneNode& sheep = fresh.createNode("Sheep");
        sheep.setWorldPosition(Vec3(2, 0, 0));
        sheep.addComponent<SphereCollider>().radius = 0.25f;
        sheep.addComponent<PhysicsBody>().setKinematic(true);
        sheep.addComponent<ContactRecorder>();
        for (int i = 0; i < 3; ++i) fresh.frame(0.02f);
        EXPECT_TRUE(g_contacts.empty());

        c.after(zone);
        for (int i = 0; i < 3; ++i) fresh.frame(0.02f);
        EXPECT_EQ(g_contacts, (std::vector<std::string>{"Sheep enter Pen"}));
        std::vector<Collider*> found;
        // The probe covers x from -0.2 to 0, well clear of the sheep, so the zone must be the one
        // result.
        fresh.service<PhysicsWorld>().overlapSphere(Vec3(-0.1f, 0, 0), 0.1f, LayerMask{~0u}, found);
        EXPECT_EQ(found, (std::vector<Collider*>{&zone})) << "queries see the new shape";
    }
}

TEST_F(PhysicsWorldTest, ABoxSizeChangeReachesTheWorldWithoutAMove) {
    SceneNode& pen = scene.createNode("Pen");
    auto& zone = pen.addComponent<BoxCollider>();
    zone.isTrigger = true;
    SceneNode& sheep = scene.createNode("Sheep");
    sheep.setWorldPosition(Vec3(2, 0, 0));
    sheep.addComponent<SphereCollider>().radius = 0.25f;
    sheep.addComponent<PhysicsBody>().setKinematic(true);
    sheep.addComponent<ContactRecorder>();
    step(3);
    EXPECT_TRUE(g_contacts.empty());
    // A width of 5 reaches 2.5 to each side, past the sheep's near side at 1.75.
    zone.size = Vec3(5, 1, 5);
    step(3);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Sheep enter Pen"}));
}
