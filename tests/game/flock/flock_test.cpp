/*
 * Checks how a flock is formed, coloured, cloned, destroyed and steered, by running it in the
 * fixture's scene. Most tests start the scene, form one or more flocks from settings, and then
 * compare agent names, colours, positions and the pens' required counts. Tests about steering also
 * switch to play, because the behaviour is not asked during the loadout, and read what the
 * recording behaviour was given. Pen requirements and behaviour calls add up over a test, so
 * several checks use differences or running totals. Table-driven cases carry a text that names the
 * case when a check fails.
 */
#include "game/flock/flock.h"

#include <gtest/gtest.h>

#include <optional>

#include "flock_scene.h"
#include "game/flock/flock_mesh_loader.h"
#include "game/flock/wolf_prowl.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

using namespace flocktest;

namespace {
// The folder comes from a macro that the build must define as a string literal; file names are
// appended directly, hence the closing slash.
const std::string kMeshes = std::string(HERDING_TEST_DATA_DIR) + "/meshes/";

bool sameColor(const ColorRGBA& a, const ColorRGBA& b) {
    return approxEqual(a, b);
}

class FlockTest : public FlockScene {
protected:
    // Stores the mesh in the fixture's deque, so the returned reference stays valid when more are
    // added. Leaving out the colours gives a mesh without vertex colours, and the flock then falls
    // back on its colour index.
    Mesh& addMesh(std::vector<Vec3> positions, std::vector<ColorRGBA> colors = {}) {
        meshes.push_back(Mesh{});
        meshes.back().positions = std::move(positions);
        meshes.back().colors = std::move(colors);
        return meshes.back();
    }
    Mesh& loadMesh(const std::string& file) {
        auto loaded = FlockMeshLoader::Load(kMeshes + file);
        // A failed load marks the test as failed but lets it go on with an empty mesh, so the
        // caller still gets a usable reference.
        EXPECT_TRUE(loaded.has_value()) << file;
        meshes.push_back(loaded.value_or(Mesh{}));
        return meshes.back();
    }
    // Starts play with one sheep in the flock and one wolf in a second flock, which it returns.
    Flock& playOneSheepAndOneWolf() {
        // The second flock uses the same recording behaviour, whose contexts are kept apart by
        // agent.
        Flock& wolves = makeFlock("Wolves");
        // Queries ignore the layer matrix; this only keeps the wolf from catching sheep.
        scene.service<PhysicsWorld>().setLayersCollide(Layers::of(scene).index("Sheep"),
                                                       Layers::of(scene).index("Other"), false);
        start();
        // Both flocks are formed during the loadout, so no behaviour call happens before play
        // begins.
        formed(scatter(1));
        formed(scatter(1, 0, ::FlockAgentType::Other), &wolves);
        play();
        return wolves;
    }
    // A collider-only node on a layer, for the neighbour query to find.
    SceneNode& neighbour(const std::string& name, const Vec3& at, const char* layer,
                         const char* tag = "Untagged") {
        SceneNode& n = scene.createNode(name);
        n.setWorldPosition(at);
        n.setLayer(Layers::of(scene).index(layer));
        n.setTag(tag);
        // There is a collider but no agent component: the node can appear in a context but does
        // not ask for a move itself.
        auto& volume = n.addComponent<SphereCollider>();
        volume.radius = 0.1f;
        volume.isTrigger = true;  // not an obstacle of the walk grid
        return n;
    }
};
}  // namespace

TEST_F(FlockTest, SettingsPlaceTheFlockAndFormNamedAgentsThatShowAtTheEndOfTheFrame) {
    start();
    const struct {
        const char* what;
        // A plain int, so that a case can hold 9, a value outside the placements.
        int placement;
        int count;
        ::FlockAgentType type;
        int colorIndex;
        Vec3 position;
        std::vector<std::string> names;
    } cases[] = {
        {"three blue sheep top left",
         0,
         3,
         ::FlockAgentType::Sheep,
         1,
         {-13, 0, 18},
         {"Sheep 0", "Sheep 1", "Sheep 2"}},
        {"wolves bottom centre", 7, 2, ::FlockAgentType::Other, 1, {0, 0, -5}, {"Wolf 0", "Wolf 1"}},
        {"no sheep", 5, 0, ::FlockAgentType::Sheep, 0, {13, 0, 0}, {}},
        {"placement out of range keeps the spot", 9, 1, ::FlockAgentType::Sheep, 0, {3, 0, 3}, {"Sheep 0"}},
    };
    for (const auto& c : cases) {
        // Each case gets a new flock, so agent names start again at 0.
        Flock& f = makeFlock(c.what);
        // The starting spot differs from all the placements in the table, so the out-of-range case
        // can show that the flock was left where it was.
        f.node().setLocalPosition(Vec3(3, 0, 3));
        // The pens keep the requirements of earlier cases, so only the growth is compared. The
        // first case adds 3 to the blue pen and 0 to the red one.
        const int redBefore = pen(0).MinRequiredAgent;
        const int blueBefore = pen(1).MinRequiredAgent;
        FlockSettings s = scatter(c.count, 0, c.type);
        s.FlockPlacement = static_cast<FlockPlacement>(c.placement);
        s.ColorIndex = c.colorIndex;
        // Called directly instead of through formed, because the agents must be seen before the
        // first frame ends: they are already listed and named but still inactive.
        f.SetFlock(s);

        EXPECT_TRUE(f.node().activeSelf()) << c.what;
        EXPECT_EQ(f.node().localPosition(), c.position) << c.what;
        EXPECT_EQ(names(f), c.names) << c.what;
        EXPECT_EQ(f.StartingAgentCount, c.count) << c.what;
        for (const FlockAgent* a : f.AgentList)
            EXPECT_FALSE(a->node().activeSelf()) << c.what << ": shown too early";
        step();
        const bool wolves = c.type == ::FlockAgentType::Other;
        for (const FlockAgent* a : f.AgentList) {
            EXPECT_TRUE(a->node().activeInHierarchy()) << c.what;
            EXPECT_TRUE(a->node().child(0)->activeSelf()) << c.what;
            EXPECT_EQ(a->node().parent(), &f.node()) << c.what;
            EXPECT_EQ(a->Flock, &f) << c.what;
            EXPECT_EQ(a->FlockAgentType, c.type) << c.what;
            EXPECT_TRUE(approxEqual(a->node().worldPosition(), c.position))
                << c.what << ": noise 0 stacks them";
            // Wolves take no team colour and keep a fully transparent black, whatever the colour
            // index says.
            const ColorRGBA expected = wolves ? ColorRGBA(0, 0, 0, 0) : game->GetColor(c.colorIndex);
            EXPECT_TRUE(sameColor(a->FlockAgentColor, expected)) << c.what;
        }
        // Only sheep have to be brought home, so wolves raise no pen's requirement.
        const int required = wolves ? 0 : c.count;
        EXPECT_EQ(pen(0).MinRequiredAgent - redBefore, c.colorIndex == 0 ? required : 0) << c.what;
        EXPECT_EQ(pen(1).MinRequiredAgent - blueBefore, c.colorIndex == 1 ? required : 0) << c.what;
    }
}

TEST_F(FlockTest, ScatteredAgentsCoverTheDiscOfRadiusCountTimesNoiseHalf) {
    start();
    const Flock& f = formed(scatter(40, 0.5f));  // radius 10 around (0, 0, 0)
    float farthest = 0;
    bool deepZ = false;
    for (const FlockAgent* a : f.AgentList) {
        const Vec3 p = a->node().worldPosition();
        EXPECT_EQ(p.y, 0.0f);
        const float r = glm::length(Vec2(p.x, p.z));
        // The small extra allows for rounding at the rim.
        EXPECT_LE(r, 10.0f + 1e-4f);
        farthest = std::max(farthest, r);
        deepZ = deepZ || std::abs(p.z) > 5;
    }
    // If agents are spread evenly by area, about 49 of 100 fall within 7 of a radius of 10. That
    // all 40 would do so is next to impossible.
    EXPECT_GT(farthest, 7.0f) << "the disc is filled, not a point";
    EXPECT_TRUE(deepZ) << "the disc's second axis lands on z";
}

TEST_F(FlockTest, VertexColoursSortAgentsIntoTeamsOfTheColourTable) {
    start();
    // Reordered after the pens took their colours, so that a team shows the table's colour and
    // not the mesh's: teams 0, 1, 0, 2 are green, red, green, blue.
    game->ColorTextureMappings = {
        {kGreen, {}, &greenMaterial}, {kRed, {}, &redMaterial}, {kBlue, {}, &blueMaterial}};
    // Teams are numbered by the first appearance of each vertex colour, and the team number then
    // picks the table entry. The third vertex repeats the first one's colour and so joins team 0.
    FlockSettings s = onMesh(loadMesh("team_colors.gltf"), 2);
    s.ColorIndex = 1;  // ignored when the mesh has colours
    const Flock& f = formed(s);

    ASSERT_EQ(names(f), (std::vector<std::string>{"Sheep 0", "Sheep 1", "Sheep 2", "Sheep 3"}));
    const ColorRGBA colors[] = {kGreen, kRed, kGreen, kBlue};
    const Material* materials[] = {&greenMaterial, &redMaterial, &greenMaterial, &blueMaterial};
    // These include the scale of 2: an agent at (6, 0, 2) stands for a vertex at x 3, z 1.
    const Vec3 positions[] = {{0, 0, 0}, {2, 0, 0}, {4, 0, 2}, {6, 0, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameColor(f.AgentList[i]->FlockAgentColor, colors[i])) << i;
        EXPECT_EQ(f.AgentList[i]->ColorMeshMaterial(), materials[i]) << i;
        EXPECT_TRUE(approxEqual(f.AgentList[i]->node().worldPosition(), positions[i])) << i;
    }
    // Two of the four agents are green, and no pen takes green, so the pens together require only
    // 2.
    EXPECT_EQ(pen(0).MinRequiredAgent, 1) << "red";
    EXPECT_EQ(pen(1).MinRequiredAgent, 1) << "blue";
    EXPECT_EQ(f.StartingAgentCount, 4);
}

TEST_F(FlockTest, MeshVerticesWithinTheThresholdGiveOneAgentAndTheNamesKeepTheGap) {
    start();
    const Mesh& duplicates = loadMesh("duplicates.glb");
    // The first two vertices differ only in height and merge. The third is 0.0001 off in z, which
    // is enough to stay apart at threshold 0, and it keeps its vertex number: "Sheep 2".
    const Mesh& nearlyEqual = addMesh({{1, 0, 1}, {1, 5, 1}, {1, 0, 1.0001f}});
    // No vertices means no agents. The mesh still decides, so the count of 99 in the settings does
    // not step in.
    const Mesh& empty = addMesh({});
    const struct {
        const char* what;
        const Mesh* mesh;
        float threshold;
        std::vector<std::string> names;
    } cases[] = {
        {"threshold 0.25, bounds inclusive, y ignored",
         &duplicates,
         0.25f,
         {"Sheep 0", "Sheep 2", "Sheep 4"}},
        {"threshold 0 on distinct vertices",
         &duplicates,
         0,
         {"Sheep 0", "Sheep 1", "Sheep 2", "Sheep 3", "Sheep 4"}},
        {"threshold 0 merges only equal x and z", &nearlyEqual, 0, {"Sheep 0", "Sheep 2"}},
        {"no vertices", &empty, 1, {}},
    };
    for (const auto& c : cases) {
        // A new flock per case keeps the agents and names of one case out of the next.
        Flock& f = makeFlock(c.what);
        FlockSettings s = onMesh(*c.mesh, 1, c.threshold);
        // Blue, not the default index, so the colour check shows that the index was really used.
        s.ColorIndex = 1;
        const int blueBefore = pen(1).MinRequiredAgent;
        formed(s, &f);
        EXPECT_EQ(names(f), c.names) << c.what;
        EXPECT_EQ(f.StartingAgentCount, static_cast<int>(c.names.size())) << c.what;
        for (const FlockAgent* a : f.AgentList)
            EXPECT_TRUE(sameColor(a->FlockAgentColor, kBlue))
                << c.what << ": no vertex colours, the colour index";
        EXPECT_EQ(pen(1).MinRequiredAgent - blueBefore, static_cast<int>(c.names.size())) << c.what;
    }
}

TEST_F(FlockTest, ATeamOutsideTheColourTableEndsOnlyThatIndex) {
    start();
    const ColorRGBA yellow(1, 1, 0, 1), white(1, 1, 1, 1);
    // Five distinct colours make teams 0 to 4, and the last vertex is team 0 again. The table has
    // entries 0 to 2 only.
    const Mesh& mesh = addMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                               {kRed, kBlue, kGreen, yellow, white, kRed});
    // Must exist before the flock is formed to catch the errors logged on the way.
    LogCapture log;
    const Flock& f = formed(onMesh(mesh));

    EXPECT_EQ(log.errors().size(), 2u) << "teams 3 and 4 have no table entry";
    EXPECT_EQ(f.StartingAgentCount, 6) << "their agents were made before the failing step";
    // The agents of teams 3 and 4 exist but were never coloured, so they keep the transparent
    // black they began with.
    const ColorRGBA expected[] = {kRed, kBlue, kGreen, {0, 0, 0, 0}, {0, 0, 0, 0}, kRed};
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(sameColor(f.AgentList[i]->FlockAgentColor, expected[i])) << i;
    // Agents 0 and 5 are red. Number 5 comes after both failures, so a count of 2 shows that the
    // loop went on.
    EXPECT_EQ(pen(0).MinRequiredAgent, 2) << "formation went on after the failures";
    EXPECT_EQ(pen(1).MinRequiredAgent, 1);
}

TEST_F(FlockTest, ASecondSetFlockRebuildsAndTheNumbersGoOn) {
    start();
    Flock& f = formed(scatter(3));
    const std::vector<FlockAgent*> first = pointersOf(f.AgentList);
    for (const FlockAgent* a : first)
        EXPECT_FALSE(a->NumberText->node().activeSelf()) << "numbers show in squid mode";

    // The level reset frees every pool before it hands out the next settings.
    level->FreePools();
    // Set before the second formation, whose agents then show their numbers.
    level->SquidGame = true;
    formed(scatter(2));
    EXPECT_EQ(names(f), (std::vector<std::string>{"Sheep 0", "Sheep 1"}));
    // Names restart with every formation, but the counter belongs to the flock: three sheep came
    // before, so the next two are 4 and 5.
    EXPECT_EQ(f.AgentList[0]->NumberText->text(), "4");
    EXPECT_EQ(f.AgentList[1]->NumberText->text(), "5");
    EXPECT_TRUE(f.AgentList[1]->NumberText->node().activeSelf());
    EXPECT_EQ(f.SheepCounter(), 5);
}

TEST_F(FlockTest, WolfFlocksAddTheOtherLayerAndShowTheirCanvasUntilPlay) {
    SceneNode& canvas = scene.createNode("WolfCanvas");
    // Hidden at first, so that finding it shown later proves that the wolf flock turned it on.
    canvas.setActive(false);
    flock->SetWolfCanvas(&canvas);
    start();
    const LayerMask sheepOnly = Layers::of(scene).named("Sheep");
    // Before any wolves are formed the flock looks for neighbours on the sheep layer alone.
    EXPECT_EQ(flock->FlockLayerMask().bits, sheepOnly.bits);

    formed(scatter(1, 0, ::FlockAgentType::Other));
    // The wolf layer is added to the mask, not put in place of the sheep layer.
    EXPECT_EQ(flock->FlockLayerMask().bits, (sheepOnly | Layers::of(scene).named("Other")).bits);
    EXPECT_TRUE(canvas.activeSelf());
    step();
    EXPECT_TRUE(canvas.activeSelf()) << "kept during the loadout";
    play();
    step();
    EXPECT_FALSE(canvas.activeSelf());

    formed(scatter(1));
    EXPECT_FALSE(canvas.activeSelf()) << "a sheep flock hides it";
}

TEST_F(FlockTest, ClonesStandOnTheirSourceAtOnceAndAddNoRequirement) {
    start();
    FlockSettings s = scatter(2);
    s.ColorIndex = 1;
    Flock& f = formed(s);
    play();
    FlockAgent& source = *f.AgentList[1];
    // Moved and turned away from where it was formed, so the clone has to copy the source's
    // present pose and not the flock's centre.
    source.node().setWorldPosition(Vec3(3, 0, 4));
    source.node().setWorldRotation(quatFromEuler(Vec3(0, 70, 0)));
    const int required = pen(1).MinRequiredAgent;

    // No frame runs between this call and the checks: unlike formed agents, a clone is active and
    // placed when the call returns.
    FlockAgent* clone = f.CloneAgent(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &source);
    EXPECT_TRUE(clone->node().activeInHierarchy());
    EXPECT_TRUE(clone->node().child(0)->activeSelf());
    EXPECT_TRUE(approxEqual(clone->node().worldPosition(), Vec3(3, 0, 4)));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared; it is 1 when both match.
    EXPECT_NEAR(std::abs(glm::dot(clone->node().worldRotation(), source.node().worldRotation())), 1.0f,
                1e-5f);
    EXPECT_TRUE(sameColor(clone->FlockAgentColor, kBlue));
    EXPECT_EQ(clone->ColorMeshMaterial(), &blueMaterial);
    EXPECT_EQ(clone->FlockAgentType, ::FlockAgentType::Sheep);
    EXPECT_TRUE(clone->IsClone);
    EXPECT_EQ(clone->node().name(), "Sheep Clone 1");
    EXPECT_EQ(f.AgentList.back(), clone);
    EXPECT_EQ(level->CloneCount, 1);
    // The pen still asks for the two original sheep; the clone counts only in the level's
    // CloneCount.
    EXPECT_EQ(pen(1).MinRequiredAgent, required);
    // Cloning a clone takes the next number of the count, and the name does not build on the
    // source's name.
    EXPECT_EQ(f.CloneAgent(*clone)->node().name(), "Sheep Clone 2");
}

TEST_F(FlockTest, DestroyAgentPlaysTheCloudAndReturnsTheAgentInOrOutOfTheList) {
    start();
    Flock& f = formed(scatter(2));
    play();
    step();  // the formed agents are placed and shown at the end of the frame
    FlockAgent& listed = *f.AgentList[0];
    FlockAgent& unlisted = *f.AgentList[1];
    f.AgentList.erase(f.AgentList.begin() + 1);  // as after walking into its pen
    unlisted.node().setWorldPosition(Vec3(2, 0, 1));
    // An alpha of 0.3 makes it visible that the cloud takes the red, green and blue but is itself
    // opaque.
    unlisted.FlockAgentColor = ColorRGBA(0.2f, 0.4f, 0.6f, 0.3f);
    FlockAgent* fresh = f.CloneAgent(listed);  // not yet through its first frame

    // Covers three situations: an agent already out of the list, one in it since formation, and a
    // clone made in this same frame.
    for (FlockAgent* agent : {&unlisted, &listed, fresh}) {
        // Place, colour and cloud count are read first, since the call sends the agent back to its
        // pool.
        const Vec3 at = agent->node().worldPosition();
        const ColorRGBA c = agent->FlockAgentColor;
        const size_t cloudsBefore = activeClones("Cloud").size();
        f.DestroyAgent(*agent);
        // No frame passes inside the loop, so the earlier clouds are still there and each round
        // must find exactly one more.
        const std::vector<SceneNode*> clouds = activeClones("Cloud");
        ASSERT_EQ(clouds.size(), cloudsBefore + 1) << agent->node().name();
        const SceneNode* cloud = clouds.back();
        EXPECT_TRUE(approxEqual(cloud->worldPosition(), at)) << agent->node().name();
        EXPECT_TRUE(sameColor(cloud->getComponent<ParticleEffect>()->startColor, ColorRGBA(c.r, c.g, c.b, 1)))
            << agent->node().name();
        EXPECT_FALSE(agent->node().activeInHierarchy()) << agent->node().name();
        EXPECT_EQ(agent->node().parent(), nullptr) << agent->node().name() << " is back in its pool";
    }
    // Two agents were listed at the start of the loop, and destroying them took them out.
    EXPECT_TRUE(f.AgentList.empty());
}

TEST_F(FlockTest, NeighbourQueryThinsAgentNamesToEveryFifthCountedCollider) {
    // Made before start, so the world returns them in this order.
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) {
        twelve.push_back("Sheep " + std::to_string(100 + i));
        // The twelve stand from x -19.95 to -19.4, close enough together for one query from x
        // -19.7 to reach them all.
        neighbour(twelve.back(), Vec3(-20 + 0.05f * static_cast<float>(i), 0, 0), "Sheep", "Sheep");
    }
    for (const char* name : {"Sheep a", "Rock", "Wolf b", "Sheep c", "Sheep d", "Sheep e", "Bush"})
        neighbour(name, Vec3(0, 0, 0.5f), "Sheep", "Sheep");
    // Near the second case's agent, but on a layer that a sheep flock does not query, so it must
    // not show up there.
    neighbour("Wolf on its own layer", Vec3(0, 0, -0.5f), "Other");
    neighbour("Sheep f", Vec3(20, 0, 0), "Sheep", "Sheep");
    for (const char* name : {"Wolf g", "Wolf h", "Fence", "Wolf i", "Wolf j", "Wolf k"})
        neighbour(name, Vec3(20, 0, 0.5f), "Other");
    Flock& wolves = playOneSheepAndOneWolf();

    // Counting starts at 0, and agent names enter at counts 0, 5, 10. In the second case "Sheep a"
    // is 0 and "Sheep e" is 5, while "Rock" (1) and "Bush" (6) enter at any count. In the third
    // "Sheep f" takes no number, so "Wolf g" is 0 and "Wolf k" is 5.
    const struct {
        const char* what;
        Flock* flock;
        Vec3 at;
        std::vector<std::string> context;
    } cases[] = {
        {"twelve sheep", flock, {-19.7f, 0, 0}, {twelve[0], twelve[5], twelve[10]}},
        {"other names always enter but count", flock, {0, 0, 0}, {"Sheep a", "Rock", "Sheep e", "Bush"}},
        {"wolves skip sheep without counting them", &wolves, {20, 0, 0}, {"Wolf g", "Fence", "Wolf k"}},
    };
    for (const auto& c : cases) {
        // Both agents are first parked in far corners, so that only the agent under test stands
        // among the neighbours.
        wolves.AgentList[0]->node().setWorldPosition(Vec3(40, 0, 40));
        flock->AgentList[0]->node().setWorldPosition(Vec3(-40, 0, 40));
        c.flock->AgentList[0]->node().setWorldPosition(c.at);
        step();  // the world sees the new positions from the next fixed step on
        step();
        EXPECT_EQ(behavior.contexts[c.flock->AgentList[0]], c.context) << c.what;
    }
}

TEST_F(FlockTest, TheThinningFollowsRenamesRetagsAndCollidersThatComeAndGo) {
    SceneNode& first = neighbour("Sheep a", Vec3(0, 0, 0.5f), "Sheep", "Sheep");
    SceneNode& second = neighbour("Sheep b", Vec3(0, 0, 0.5f), "Sheep", "Sheep");
    neighbour("Sheep c", Vec3(0, 0, 0.5f), "Sheep", "Sheep");
    Flock& wolves = playOneSheepAndOneWolf();
    wolves.AgentList[0]->node().setWorldPosition(Vec3(40, 0, 40));
    auto contextAt = [&](Flock& f) {
        // Runs one frame and returns a copy of the context, so a later frame cannot change what is
        // compared.
        step();
        return behavior.contexts[f.AgentList[0]];
    };
    using Names = std::vector<std::string>;
    // The three sheep have counts 0, 1 and 2, so only the first one enters.
    ASSERT_EQ(contextAt(*flock), (Names{"Sheep a"}));

    second.setName("Rock");  // not an agent's name: enters whatever its count
    EXPECT_EQ(contextAt(*flock), (Names{"Sheep a", "Rock"}));

    // The old name is restored, so the next result depends on the tag alone. The other two sheep
    // stay tagged, and the wolf skips them.
    second.setName("Sheep b");
    first.setTag("Untagged");  // wolves skip only what is tagged "Sheep"
    flock->AgentList[0]->node().setWorldPosition(Vec3(-40, 0, 40));
    wolves.AgentList[0]->node().setWorldPosition(Vec3(0, 0, 0));
    // An extra frame, because the physics world sees the moved agents only from the next fixed
    // step on.
    step();
    EXPECT_EQ(contextAt(wolves), (Names{"Sheep a"}));

    // A collider that leaves frees its slot for the next one, which is a different node.
    scene.destroy(first);
    // Lets the removed collider leave the world before the new node arrives.
    step();
    neighbour("Bush", Vec3(0, 0, 0.5f), "Sheep");
    step();
    EXPECT_EQ(contextAt(wolves), (Names{"Bush"}));
}

TEST_F(FlockTest, EveryAgentRunsOnlyWithNeighboursAndSpeedAndMovesByTheBehaviour) {
    // A move of length 1 along x, so the distance walked on x is simply speed times time.
    behavior.result = Vec3(1, 0, 0);
    start();
    Flock& f = formed(scatter(1));
    Flock& pair = makeFlock("Pair");
    formed(scatter(2), &pair);
    // Ten units away, so the single sheep has no neighbours. The two agents of the pair stand on
    // one spot and are each other's neighbours.
    pair.node().setWorldPosition(Vec3(10, 0, 0));
    FlockAgent& alone = *f.AgentList[0];
    const float facingBefore = alone.node().forward().x;
    play();
    step(2);

    EXPECT_EQ(alone.AgentSpeed, 0);
    EXPECT_TRUE(approxEqual(alone.node().worldPosition(), Vec3(0, 0, 0))) << "a fresh agent does not walk";
    EXPECT_EQ(animatorOf(alone).writeCount(), 0u) << "and is not told to run";
    EXPECT_GT(alone.node().forward().x, facingBefore) << "but turns towards its move";

    const struct {
        const char* what;
        FlockAgent* agent;
        float speed;
        bool runs;
    } cases[] = {
        {"empty context", &alone, 2, false},
        {"neighbours, no speed", pair.AgentList[0], 0, false},
        {"neighbours and speed", pair.AgentList[0], 2, true},
    };
    for (const auto& c : cases) {
        // The flag starts as true in every case, so the two cases that expect false show that the
        // flock switched it off.
        c.agent->Run(true);
        c.agent->AgentSpeed = c.speed;
        const Vec3 before = c.agent->node().worldPosition();
        for (int i = 0; i < 3; ++i) scene.frame(0.125f);  // 0.375 s of stop requests would stop it
        EXPECT_EQ(animatorOf(*c.agent).getBool("Run"), c.runs) << c.what;
        // At speed 2 the agent covers 2 * 0.375 = 0.75. That holds for the lone agent too: it
        // moves without running.
        EXPECT_NEAR(c.agent->node().worldPosition().x - before.x, c.speed * 0.375f, 1e-4f) << c.what;
    }
}

TEST_F(FlockTest, ASlotTakesTheWiredBehaviourOfEachLevelsAgentType) {
    RecordingBehavior hunt;
    // The first argument serves sheep and the second wolves; the agent type in the settings picks
    // between them.
    flock->SetBehaviors(&behavior, &hunt);
    start();
    formed(scatter(2, 0, ::FlockAgentType::Other));
    play();
    step();  // one frame of play: each agent asks once
    EXPECT_EQ(flock->Behavior, &hunt);
    EXPECT_EQ(hunt.calls, 2);
    EXPECT_EQ(behavior.calls, 0);

    level->FreePools();
    formed(scatter(2));  // forms and plays one frame
    EXPECT_EQ(flock->Behavior, &behavior) << "the next level's sheep in the same slot";
    // The game is still in play, so the frame that formed runs already asks once for each of the
    // two sheep.
    EXPECT_EQ(behavior.calls, 2);
}

TEST_F(FlockTest, AProwlingWolfWalksOnlyInPlayAndKeepsTheFasterFlight) {
    // Added to the template before any wolf is made, so the copies carry the component as well.
    wolfTemplate->node().addComponent<WolfProwl>().ProwlSpeed = 0.8f;
    behavior.result = Vec3(0, 0, 1);
    start();
    FlockAgent& wolf = *formed(scatter(1, 0, ::FlockAgentType::Other)).AgentList[0];
    step(5);
    EXPECT_EQ(wolf.AgentSpeed, 0) << "loadout";
    play();
    // The first frame of play gives the wolf its speed; the distance is measured only from here.
    step();
    const float z = wolf.node().worldPosition().z;
    step(10, 0.1f);
    // Ten frames of 0.1 s at speed 0.8 give 0.8 along z.
    EXPECT_NEAR(wolf.node().worldPosition().z - z, 0.8f, 1e-3f);

    wolf.AgentSpeed = wolf.EscapeSpeed = 3.5f;  // as while the dog touches it
    step();
    // The prowl would set 0.8, but the wolf is already faster, and the higher speed must survive
    // the frame.
    EXPECT_EQ(wolf.AgentSpeed, 3.5f);
}

TEST_F(FlockTest, OnlyAPlayingFlockThatIsNotStaticSteers) {
    start();
    formed(scatter(3));
    step();
    EXPECT_EQ(behavior.calls, 0) << "loadout";
    play();
    step();
    // Three agents and one frame of play give three calls.
    EXPECT_EQ(behavior.calls, 3);
    FlockSettings still = scatter(3);
    still.Static = true;
    level->FreePools();
    formed(still);
    step();
    // The total stays at 3 although two more frames ran in play, so the static flock asked for
    // nothing.
    EXPECT_EQ(behavior.calls, 3) << "static";
}

TEST_F(FlockTest, AMissingTemplateIsReportedOnceAndMakesNoAgents) {
    start();
    // Only the wolf template is taken away, so the failure depends on the agent type in the
    // settings.
    flock->SetTemplates(sheepTemplate, nullptr);
    LogCapture log;
    const Flock& f = formed(scatter(4, 1, ::FlockAgentType::Other));
    EXPECT_TRUE(f.AgentList.empty());
    EXPECT_EQ(f.StartingAgentCount, 0);
    // Four wolves were asked for, yet the message comes once and not once per agent.
    ASSERT_EQ(log.errors().size(), 1u);
    // Only this part of the message is fixed by the test; the words around it may change.
    EXPECT_NE(log.errors()[0].find("no wolf template"), std::string::npos) << log.errors()[0];
}
