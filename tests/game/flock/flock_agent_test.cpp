#include "game/flock/flock_agent.h"

#include <gtest/gtest.h>

#include "flock_scene.h"
#include "platform/math/smooth_damp.h"

using namespace flocktest;

namespace {
class FlockAgentTest : public FlockScene {
protected:
    // One red sheep and one wolf, well apart and away from the pens.
    void SetUp() override {
        // The second flock is made before start(), and the agents are formed after it. formed()
        // without a flock argument fills `flock`, so the sheep and the wolf sit in different lists
        // and a test can tell which one lost an agent.
        wolves = &makeFlock("Wolves");
        start();
        sheep = formed(scatter(1)).AgentList[0];
        wolf = formed(scatter(1, 0, ::FlockAgentType::Other), wolves).AgentList[0];
        // Ten units apart on x, so nothing touches until a test moves one of them.
        sheep->node().setWorldPosition(Vec3(-5, 0, 0));
        wolf->node().setWorldPosition(Vec3(5, 0, 0));
    }
    // Sets the time that a direct call to Move or Run will read; it runs no frame, unlike step().
    void setFrameTime(float dt) { scene.clock().deltaTime = dt; }
    // A missing face counts as hidden, so a null pointer fails the rows that expect a face instead
    // of crashing.
    static bool shown(const SceneNode* n) { return n && n->activeSelf(); }

    // Borrowed pointers: SetUp fills them again for each test, and nothing here deletes them.
    Flock* wolves = nullptr;
    FlockAgent* sheep = nullptr;
    FlockAgent* wolf = nullptr;
};
}  // namespace

TEST_F(FlockAgentTest, MoveWalksAtItsSpeedAlongTheDirectionAndOnlyTheFacingLags) {
    // Above the longest frame in the table, 2 s, so the one-second cap under test is the agent's
    // own.
    scene.clock().maxDeltaTime = 5;
    const struct {
        const char* what;
        Vec3 velocity;
        float dt;
        Vec3 expected;  // from (1, 0.5, 2), at speed 2
        bool turns;
    } cases[] = {
        {"zero velocity only flattens", {0, 0, 0}, 0.1f, {1, 0, 2}, false},
        {"below the zero tolerance", {1e-6f, 0, 0}, 0.1f, {1, 0, 2}, false},
        {"unit length", {1, 0, 0}, 0.1f, {1.2f, 0, 2}, true},
        {"length 50 walks as far as length 1", {50, 0, 0}, 0.1f, {1.2f, 0, 2}, true},
        {"a frame above 1 s counts as 1 s", {0, 0, -3}, 2, {1, 0, 0}, true},
        {"a rising move lifts until the next move", {0, 3, 4}, 0.1f, {1, 0.12f, 2.16f}, true},
    };
    // A new clone per row keeps the turn smoothing of one row out of the next. The starting height
    // of 0.5 shows the flattening: even the zero velocity must bring y to 0. In the rising row (0,
    // 3, 4) has length 5, so the direction is (0, 0.6, 0.8); times speed 2 and 0.1 s that adds
    // 0.12 to the flattened y and 0.16 to z.
    for (const auto& c : cases) {
        FlockAgent& agent = *flock->CloneAgent(*sheep);
        agent.AgentSpeed = 2;
        agent.node().setWorldPosition(Vec3(1, 0.5f, 2));
        agent.node().setWorldRotation(identityQuat());
        setFrameTime(c.dt);
        agent.Move(c.velocity);
        EXPECT_TRUE(approxEqual(agent.node().worldPosition(), c.expected))
            << c.what << ": at " << agent.node().worldPosition().x << ", " << agent.node().worldPosition().y
            << ", " << agent.node().worldPosition().z;
        // The expected facing repeats the smoothing from a zero state, as for an agent that has
        // not turned yet. It aims at the raw velocity, not the unit direction, so length 50 turns
        // the agent further than length 1 although both walk 0.2 units.
        Vec3 velocityState(0, 0, 0);
        const Vec3 facing =
            c.turns ? glm::normalize(smoothDamp(Vec3(0, 0, 1), c.velocity, velocityState, 0.75f, c.dt))
                    : Vec3(0, 0, 1);
        // Both vectors have unit length, so a dot product near 1 means the same direction.
        EXPECT_NEAR(glm::dot(agent.node().forward(), facing), 1.0f, 1e-4f) << c.what;
    }
}

TEST_F(FlockAgentTest, RunStopsOnlyAfterMoreThanThreeTenthsOfASecondOfStopRequests) {
    // Each stop request adds its frame time, and a run request clears the sum. Alternating at 0.25
    // s never gets past 0.25, though the three stops together make 0.75. At 0.15 s the second stop
    // reaches 0.30, which is not more than the limit, and the third reaches 0.45 and stops. The
    // writes column shows that the animator is touched only when the value changes: once for the
    // start and once for the stop.
    const struct {
        const char* what;
        std::vector<bool> requests;
        float dt;
        std::vector<bool> running;  // the "Run" parameter after each request
        uint64_t writes;
    } cases[] = {
        {"alternating never stops",
         {true, false, true, false, true, false},
         0.25f,
         {true, true, true, true, true, true},
         1},
        {"0.3 s exactly is not enough", {true, false, false, false}, 0.15f, {true, true, true, false}, 2},
        {"repeated requests write once", {true, true, true}, 0.1f, {true, true, true}, 1},
    };
    for (const auto& c : cases) {
        FlockAgent& agent = *flock->CloneAgent(*sheep);
        setFrameTime(c.dt);
        for (size_t i = 0; i < c.requests.size(); ++i) {
            agent.Run(c.requests[i]);
            EXPECT_EQ(animatorOf(agent).getBool("Run"), c.running[i]) << c.what << ", request " << i;
        }
        EXPECT_EQ(animatorOf(agent).writeCount(), c.writes) << c.what;
    }

    // The one-second stop request is made while the node is inactive. If it counted, the sum would
    // be 1.01 s after the next request and the agent would stop; only the 0.01 s may count.
    FlockAgent& hidden = *flock->CloneAgent(*sheep);
    hidden.Run(true);
    hidden.node().setActive(false);
    setFrameTime(1);
    hidden.Run(false);
    hidden.node().setActive(true);
    setFrameTime(0.01f);
    hidden.Run(false);
    EXPECT_TRUE(animatorOf(hidden).getBool("Run")) << "an inactive agent's stop request does not count";

    // Whatever else writes the controller, the next request puts "Run" where it belongs.
    FlockAgent& overruled = *flock->CloneAgent(*sheep);
    overruled.Run(true);
    animatorOf(overruled).setBool("Run", false);
    overruled.Run(true);
    EXPECT_TRUE(animatorOf(overruled).getBool("Run"));
    animatorOf(overruled).setTrigger("Win");
    animatorOf(overruled).setBool("Run", false);
    overruled.Run(true);
    EXPECT_TRUE(animatorOf(overruled).getBool("Run")) << "after a trigger and a bool";
}

TEST_F(FlockAgentTest, TheDogSpeedsAgentsUpAndLeavesSheepCruisingAndWolvesStanding) {
    play();
    const struct {
        FlockAgent* agent;
        float afterLeaving;
    } cases[] = {{sheep, 2}, {wolf, 0}};
    // The two cases share one running scene. The wolf's first check therefore comes after the dog
    // has visited the sheep and gone away, which also shows that this visit did not set the wolf
    // moving.
    for (const auto& c : cases) {
        const std::string what = c.agent->node().name();
        EXPECT_EQ(c.agent->AgentSpeed, 0) << what << " stands until the dog comes";
        dog->setWorldPosition(c.agent->node().worldPosition());
        step(2);
        EXPECT_EQ(c.agent->AgentSpeed, 5) << what;
        // Far from both agents, so that leaving the dog's reach is what changes the speed: the
        // sheep drops from 5 to 2, the wolf from 5 to 0.
        dog->setWorldPosition(Vec3(0, 0, -30));
        step(2);
        EXPECT_EQ(c.agent->AgentSpeed, c.afterLeaving) << what;
    }
}

TEST_F(FlockAgentTest, PensAndZonesOfAnotherColourMakeFacesAndTheZoneSendsTheSheepBack) {
    SceneNode* angry = sheep->AngryFace();
    SceneNode* veryAngry = sheep->VeryAngryFace();
    enum Action { EnterPen, LeavePen, EnterZone, Reactivate };
    // The rows build on each other and must stay in this order: each one starts with the faces the
    // previous one left. The z column matters on leaving, because the exit handler keeps the angry
    // face from z 24 on and clears it at 23.9.
    const struct {
        const char* what;
        Action action;
        float z;
        bool angryShown, veryAngryShown;
    } steps[] = {
        {"into the blue pen", EnterPen, 18, true, false},
        {"out of it below z 24", LeavePen, 23.9f, false, false},
        {"into it again", EnterPen, 18, true, false},
        {"out of it at z 24", LeavePen, 24, true, false},
        {"into the blue counting zone", EnterZone, 21, false, true},
        {"the pen cannot turn it back to angry", EnterPen, 18, false, true},
        {"activation clears the faces", Reactivate, 0, false, false},
    };
    // The handlers are called by hand and no frame is stepped, so the position is set first and
    // physics cannot add contacts of its own.
    for (const auto& s : steps) {
        sheep->node().setWorldPosition(Vec3(10, 0, s.z));
        switch (s.action) {
            case EnterPen:
                sheep->onZoneEnter(penVolume(1));
                break;
            case LeavePen:
                sheep->onZoneExit(penVolume(1));
                break;
            case EnterZone:
                sheep->onZoneEnter(zoneOf(1));
                break;
            case Reactivate:
                sheep->node().setActive(false);
                sheep->node().setActive(true);
                break;
        }
        EXPECT_EQ(shown(angry), s.angryShown) << s.what;
        EXPECT_EQ(shown(veryAngry), s.veryAngryShown) << s.what;
    }

    // Enters the zone once more after the reset, now to see where the sheep is sent. The wrong
    // colour must not count: the pen stays at 0, the collider stays on and the flock keeps the
    // sheep, so it can still be driven to its own pen.
    sheep->onZoneEnter(zoneOf(1));
    EXPECT_TRUE(sheep->DestinationEnabled());
    EXPECT_EQ(sheep->NavigationAgent->destination(), Vec3(10, -1, 12)) << "8 units in front of the blue pen";
    EXPECT_EQ(flock->AgentList.size(), 1u) << "its flock keeps steering it";
    EXPECT_EQ(pen(1).CurrentAgent, 0);
    EXPECT_TRUE(colliderOf(*sheep).enabled());
}

TEST_F(FlockAgentTest, TheOwnPenTakesTheSheepOutOfItsFlockTowardsTheStackPoint) {
    sheep->node().setWorldPosition(Vec3(-9, 0, 18));
    // Leaving the flock list goes together with getting a destination: from here the navigation
    // agent moves the sheep at speed 5, and the flock has it no more.
    sheep->onZoneEnter(penVolume(0));
    EXPECT_TRUE(flock->AgentList.empty());
    EXPECT_TRUE(sheep->DestinationEnabled());
    EXPECT_EQ(sheep->NavigationAgent->speed, 5);
    EXPECT_EQ(sheep->NavigationAgent->destination(), Vec3(-9, -1, 22));
    EXPECT_TRUE(sheep->NavigationAgent->hasPath());

    // The same volume and the same handler, but the agent type differs, so the wolf gets no
    // destination and stays in its list.
    wolf->onZoneEnter(penVolume(0));
    EXPECT_FALSE(wolf->DestinationEnabled()) << "pens are for sheep";
    EXPECT_EQ(wolves->AgentList.size(), 1u);
}

TEST_F(FlockAgentTest, ArrivingGivesOneStopRequestThatStopsOnlyALongStop) {
    play();
    colliderOf(*sheep).setEnabled(false);  // walk without touching the zones on the way
    sheep->node().setWorldPosition(Vec3(-9, 0, 19));
    sheep->onZoneEnter(penVolume(0));
    sheep->AgentSpeed = 2;
    sheep->Run(true);
    // Bounded, so a sheep that never arrives fails the next expectation instead of hanging the
    // test.
    for (int i = 0; i < 60 && sheep->DestinationEnabled(); ++i) step();
    EXPECT_FALSE(sheep->DestinationEnabled());
    EXPECT_FALSE(sheep->NavigationAgent->hasPath());
    // Only x and z are compared, because the destination lies at y -1.
    EXPECT_LE(glm::length(Vec2(sheep->node().worldPosition().x + 9, sheep->node().worldPosition().z - 22)),
              0.25f);
    // At 0.02 s a frame this is 0.6 s, twice the stop limit. Had the sheep gone on asking to stop
    // after it arrived, "Run" would be false by now; the single write is the one from Run(true)
    // above.
    step(30);
    EXPECT_TRUE(animatorOf(*sheep).getBool("Run")) << "one request of one frame is not a long stop";
    EXPECT_EQ(animatorOf(*sheep).writeCount(), 1u);
}

TEST_F(FlockAgentTest, ACountedSheepIsCountedOncePaysTwoCoinsAndASoundOutsideSquidMode) {
    // Both rounds use the same pen, so its placement, position and requirement are set again. The
    // count must be 1 in the second round too, so it may not carry over from the first.
    for (const bool squid : {false, true}) {
        const std::string what = squid ? "squid mode" : "plain mode";
        level->SquidGame = squid;
        pen(0).SetPlacement(FinishPlacement::TopLeft);
        pen(0).node().setWorldPosition(Vec3(-10, 0, 20));
        pen(0).MinRequiredAgent = 5;  // not complete after one delivery
        FlockAgent& agent = *flock->CloneAgent(*sheep);
        play();
        // Baselines taken after play(): coins of the first round may still be active in the
        // second, so only the increase is compared.
        const size_t coins = activeClones("Coin").size();
        const size_t sounds = buttonShots().size();
        agent.node().setWorldPosition(Vec3(-10, 0, 21));
        step(5);
        EXPECT_EQ(pen(0).CurrentAgent, 1) << what;
        EXPECT_FALSE(colliderOf(agent).enabled()) << what;
        EXPECT_EQ(activeClones("Coin").size() - coins, squid ? 0u : 2u) << what;
        EXPECT_EQ(buttonShots().size() - sounds, squid ? 0u : 1u) << what;
        if (!squid) {
            for (const SceneNode* coin : activeClones("Coin"))
                EXPECT_LT(coin->worldPosition().z, 21.0f) << "thrown towards the bottom of the field";
        }
        // One frame away from the zone ends the overlap, and coming back would count as a new
        // entry if the collider were still on.
        agent.node().setWorldPosition(Vec3(0, 0, 0));
        step();
        agent.node().setWorldPosition(Vec3(-10, 0, 21));
        step(3);
        EXPECT_EQ(pen(0).CurrentAgent, 1) << what << ": nothing touches it any more";
    }
}

TEST_F(FlockAgentTest, TheFirstCatchesOfALevelSwitchTheCameraOnceAndLoseOneSecondLater) {
    // A second pair ten units further along z, so that two separate catches can happen in the same
    // frame.
    FlockAgent& secondSheep = *flock->CloneAgent(*sheep);
    FlockAgent& secondWolf = *wolves->CloneAgent(*wolf);
    // The type is set explicitly, so the test does not depend on cloning to carry it over.
    secondWolf.FlockAgentType = ::FlockAgentType::Other;
    secondSheep.node().setWorldPosition(Vec3(-5, 0, 10));
    secondWolf.node().setWorldPosition(Vec3(5, 0, 10));
    play();
    step();
    // Each wolf lands half a unit from its sheep on x and z or on z alone. The first effect
    // belongs halfway between wolf and sheep: (-4.5, 0, 0.5) and (-5, 0, 0) give (-4.75, 0, 0.25),
    // raised by 2.
    wolf->node().setWorldPosition(Vec3(-4.5f, 0, 0.5f));
    secondWolf.node().setWorldPosition(Vec3(-5, 0, 10.5f));
    step();

    ASSERT_EQ(level->LoseParticles.size(), 2u);
    EXPECT_TRUE(game->IsOver);
    EXPECT_TRUE(approxEqual(level->LoseParticles[0]->worldPosition(), Vec3(-4.75f, 2, 0.25f)));
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(level->LoseParticles[0]->worldRotation(), quatFromEuler(Vec3(0, 180, 0)))),
                1.0f, 1e-5f);
    EXPECT_EQ(loseView->follow, level->LoseParticles[0]) << "only the first catch turns the camera";
    EXPECT_EQ(loseView->priority, CameraManager::kChosenPriority);
    // The two sides vanish differently: a wolf hides its first child and drops its collider, while
    // a sheep's whole node is switched off.
    for (FlockAgent* w : {wolf, &secondWolf}) {
        EXPECT_FALSE(w->node().child(0)->activeSelf());
        EXPECT_FALSE(colliderOf(*w).enabled());
    }
    for (FlockAgent* s : {sheep, &secondSheep}) {
        EXPECT_FALSE(s->node().activeSelf());
        EXPECT_FALSE(colliderOf(*s).enabled());
    }
    EXPECT_EQ(flock->AgentList.size(), 2u) << "a caught sheep stays in its flock";

    // The state is entered between this check and the one ten frames later. The last 100 frames
    // show that the second catch does not enter it again.
    step(44);  // 0.9 s after the catch
    EXPECT_EQ(states[3]->entered, 0);
    step(10);
    EXPECT_EQ(states[3]->entered, 1);
    step(100);
    EXPECT_EQ(states[3]->entered, 1);
}

TEST_F(FlockAgentTest, TheDelayedLoseDoesNothingOnceTheGameHasLeftPlay) {
    play();
    step();
    wolf->node().setWorldPosition(sheep->node().worldPosition());
    step();
    ASSERT_TRUE(game->IsOver);
    // Leaves play 0.4 s after the catch, while the loss is still pending; the 60 frames after it
    // last 1.2 s and pass the moment it was due.
    step(20);
    game->SwitchState("Win");
    step(60);
    EXPECT_EQ(states[3]->entered, 0);
    EXPECT_EQ(game->CurrentState, states[2]);
}

TEST_F(FlockAgentTest, PeopleAgentsPickEitherModelAndFollowItsLabelAnimatorBodyAndRenderer) {
    SceneNode& root = scene.createTemplate("Person");
    root.setLayer(Layers::of(scene).index("Sheep"));
    root.setTag("Sheep");
    root.addComponent<SphereCollider>().isTrigger = true;
    root.addComponent<PoolableObject>().PoolName = "Person";
    FlockAgent& person = root.addComponent<FlockAgent>();
    root.addComponent<FlockAgentAnimator>();
    std::vector<SceneNode*> models;
    // The child order is relied on below: the rig is child 0 of a model and the label child 1, and
    // the skin is child 0 of the rig. The models themselves are children 0 and 1 of the root.
    for (const char* name : {"Woman", "Man"}) {
        SceneNode& model = scene.createNode(name, &root);
        SceneNode& rig = scene.createNode("Rig", &model);
        rig.addComponent<Animator>();
        rig.addComponent<PhysicsBody>().setKinematic(true);
        scene.createNode("Skin", &rig).addComponent<SkinnedMeshRenderer>();
        scene.createNode("Label", &model).addComponent<TextLabel>();
        models.push_back(&model);
    }
    person.SetPeoples(models);
    Flock& people = makeFlock("People");
    people.SetTemplates(&person, nullptr);
    people.IsPeople = true;
    // Sixteen agents make it very unlikely that one model is never picked: with even odds the
    // chance is 2 in 65536.
    FlockSettings s = scatter(16);
    s.ColorIndex = 2;
    formed(s, &people);

    int picked[2] = {0, 0};
    for (FlockAgent* a : people.AgentList) {
        const SceneNode& woman = *a->node().child(0);
        const SceneNode& man = *a->node().child(1);
        ASSERT_NE(woman.activeSelf(), man.activeSelf()) << "exactly one model shows";
        // Everything the agent points to must belong to the visible model; a reference left on the
        // hidden one would animate or colour something nobody sees.
        const SceneNode& model = woman.activeSelf() ? woman : man;
        picked[woman.activeSelf() ? 0 : 1] += 1;
        EXPECT_EQ(a->NumberText, model.child(1)->getComponent<TextLabel>());
        EXPECT_EQ(a->Body(), model.child(0)->getComponent<PhysicsBody>());
        EXPECT_EQ(a->getComponent<FlockAgentAnimator>()->CurrentAnimator(),
                  model.child(0)->getComponent<Animator>());
        EXPECT_EQ(a->ColorMesh, model.child(0)->child(0));
        EXPECT_EQ(a->ColorMeshMaterial(), &peopleGreen);
    }
    EXPECT_GT(picked[0], 0);
    EXPECT_GT(picked[1], 0);
}

TEST_F(FlockAgentTest, AnAgentHandedToPhysicsIsSteerableAgainWhenItsNodeIsReused) {
    // The handover switches off steering and navigation and lets physics move the body, which the
    // drop below y 0 confirms.
    sheep->EnableRigidBody();
    EXPECT_FALSE(sheep->enabled());
    EXPECT_FALSE(sheep->NavigationAgent->enabled());
    EXPECT_FALSE(sheep->Body()->isKinematic());
    step(10);
    EXPECT_LT(sheep->node().worldPosition().y, 0.0f) << "it falls";

    // The pointer check proves that the pool gave back this very agent. A new one would pass the
    // checks below without showing that the handover was undone.
    FlockAgent* const before = sheep;
    level->FreePools();
    FlockAgent* reused = formed(scatter(1)).AgentList[0];
    ASSERT_EQ(reused, before);
    EXPECT_TRUE(reused->enabled());
    EXPECT_TRUE(reused->NavigationAgent->enabled());
    EXPECT_TRUE(reused->Body()->isKinematic());
}

// A pooled sheep handed out again must start its turns from rest, or a level would play
// differently after other levels than from a save.
TEST_F(FlockAgentTest, AReusedAgentStartsWithoutTheTurnAndStopTimeOfItsLastLevel) {
    sheep->AgentSpeed = 2;
    setFrameTime(0.1f);
    sheep->Move(Vec3(1, 0, 0));
    sheep->Run(false);
    ASSERT_NE(sheep->FacingVelocity(), Vec3(0, 0, 0));
    ASSERT_GT(sheep->StopTimer(), 0.0f);

    FlockAgent* const before = sheep;
    level->FreePools();
    FlockAgent* reused = formed(scatter(1)).AgentList[0];
    ASSERT_EQ(reused, before);
    EXPECT_EQ(reused->FacingVelocity(), Vec3(0, 0, 0));
    EXPECT_EQ(reused->StopTimer(), 0.0f);
}
