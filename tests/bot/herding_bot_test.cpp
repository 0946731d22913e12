#include "app/bot/herding_bot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "herding_field.h"
#include "platform/input/input.h"

using namespace bottest;

namespace {
constexpr float kDt = 1.0f / 60.0f;
constexpr float kLimitSeconds = 90;

struct Outcome {
    bool won = false;
    int frames = 0;
    int delivered = 0;
    int required = 0;
    // The dog's, then every agent's position when the run ended.
    std::vector<Vec3> positions;
    float seconds() const { return static_cast<float>(frames) * kDt; }
};

std::string describe(const Outcome& o) {
    char line[160];
    std::snprintf(line, sizeof line, "%s after %.2f s (%d frames), %d of %d sheep delivered",
                  o.won ? "won" : "not won", o.seconds(), o.frames, o.delivered, o.required);
    return line;
}

struct Tuning {
    float cohesion = 1, avoidance = 1, escape = 2;
    float avoidanceRadius = 1.2f;
};

// Plays the level with the bot on the pointer until the game leaves play or the time runs out.
Outcome playWithBot(const FieldLevel& setup, uint64_t seed, const Tuning& tuning = {}) {
    HerdingField field(seed);
    field.behaviour.Weight = {tuning.cohesion, tuning.avoidance, tuning.escape};
    field.avoidance.SquareAvoidanceRadius = tuning.avoidanceRadius;
    field.play(setup);
    HerdingBot bot(field.scene);
    Outcome o;
    const int limit = static_cast<int>(std::lround(kLimitSeconds / kDt));
    while (o.frames < limit && field.inPlay()) {
        bot.step();
        field.scene.frame(kDt);
        ++o.frames;
    }
    o.won = field.won();
    o.delivered = field.delivered();
    o.required = field.required();
    o.positions.push_back(field.dogPosition());
    for (const Flock* flock : field.level->Flocks)
        for (const FlockAgent* agent : flock->AgentList) o.positions.push_back(agent->node().worldPosition());
    return o;
}

FieldLevel twoColours() {
    return FieldLevel{{scatteredFlock(FlockPlacement::CenterLeft, 10, 0.4f, 0),
                       scatteredFlock(FlockPlacement::CenterRight, 10, 0.4f, 1)},
                      {FinishPlacement::TopLeft, FinishPlacement::TopRight}};
}

// The field in play with the bot, stepped frame by frame.
struct BotRun {
    explicit BotRun(uint64_t seed = 1) : field(seed) { field.play(firstLevel()); }
    void frame() {
        bot.step();
        field.scene.frame(kDt);
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) frame();
    }
    Input& input() { return field.scene.service<Input>(); }

    HerdingField field;
    HerdingBot bot{field.scene};
};
}  // namespace

TEST(HerdingBot, DeliversEverySheepWithinTheTimeLimit) {
    const struct {
        const char* name;
        FieldLevel (*level)();
        uint64_t seed;
    } cases[] = {
        {"one pen, seed 1", firstLevel, 1},     {"one pen, seed 2", firstLevel, 2},
        {"one pen, seed 3", firstLevel, 3},     {"one pen, seed 4", firstLevel, 4},
        {"two colours, seed 1", twoColours, 1}, {"two colours, seed 2", twoColours, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = playWithBot(c.level(), c.seed);
        std::printf("[ bot      ] %s: %s\n", c.name, describe(o).c_str());
        EXPECT_TRUE(o.won) << describe(o);
        EXPECT_EQ(o.delivered, o.required);
        EXPECT_GT(o.required, 0);
    }
}

// The bot cannot read the flock's tuning, as a player cannot: it has to win with calm sheep,
// with herds that wander off as a whole, and with sheep whose pull towards their neighbours
// (the dog among them) cancels their flight until the dog stands very close.
TEST(HerdingBot, WinsWhateverTheFlockTuning) {
    const struct {
        const char* name;
        Tuning tuning;
    } cases[] = {
        {"calm", {}},
        {"wandering herd", {1, 1.5f, 2, 0.9f}},
        {"pull equals flight", {1, 1, 1, 1.2f}},
        {"wide spacing", {1, 3, 2, 0.6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = playWithBot(firstLevel(), 1, c.tuning);
        std::printf("[ bot      ] %s flock: %s\n", c.name, describe(o).c_str());
        EXPECT_TRUE(o.won) << describe(o);
    }
}

TEST(HerdingBot, SameSeedPlaysTheSameGame) {
    const Outcome first = playWithBot(firstLevel(), 5);
    const Outcome second = playWithBot(firstLevel(), 5);
    ASSERT_TRUE(first.won) << describe(first);
    EXPECT_EQ(first.frames, second.frames);
    ASSERT_EQ(first.positions.size(), second.positions.size());
    for (size_t i = 0; i < first.positions.size(); ++i)
        EXPECT_EQ(first.positions[i], second.positions[i]) << i;
}

TEST(HerdingBot, KeepsOffThePointerUntilTheDogMayMove) {
    BotRun r;
    r.run(1.0f);
    EXPECT_FALSE(r.input().pointerHeld()) << "the dog is still getting up";
    EXPECT_FALSE(r.bot.pointerHeld());
    EXPECT_EQ(r.bot.mode(), HerdingBot::Mode::Idle);
}

// The finger goes down at the lower middle of the 540 x 960 screen, then drags a tenth of the
// screen's width away, beyond the handle's 30-pixel reach; the joystick turns the drag into the
// dog's heading with screen right as +x and screen up as +z.
TEST(HerdingBot, PressesOnceThenDragsTheWayTheDogShouldRun) {
    BotRun r;
    for (int i = 0; i < 200 && !r.input().pointerDownThisFrame(); ++i) r.frame();
    ASSERT_TRUE(r.input().pointerDownThisFrame());
    const Vec2 press = r.input().pointerPosition();
    EXPECT_EQ(press, Vec2(270, 240));

    const Vec3 from = r.field.dogPosition();
    for (int i = 0; i < 60; ++i) {
        r.frame();
        ASSERT_FALSE(r.input().pointerDownThisFrame()) << "pressed again at frame " << i;
        ASSERT_TRUE(r.input().pointerHeld());
        const Vec2 drag = r.input().pointerPosition() - press;
        if (glm::length(drag) < 1e-3f) continue;
        EXPECT_NEAR(glm::length(drag), 54.0f, 1e-3f);
        EXPECT_GT(glm::length(drag), HerdingField::kHandleRadiusPixels);
        const Vec3& heading = r.field.joystick->MoveVector();
        EXPECT_NEAR(heading.x, drag.x / 54.0f, 1e-4f);
        EXPECT_NEAR(heading.z, drag.y / 54.0f, 1e-4f);
    }
    // Its first way is up the field to the sheep standing in the middle.
    EXPECT_GT(r.field.dogPosition().z, from.z + 4.0f);
}

TEST(HerdingBot, FirstWalksIntoTheEdgeOfTheGroupToWakeItsSheep) {
    BotRun r;
    const auto awake = [&] {
        int n = 0;
        for (const FlockAgent* sheep : r.field.level->Flocks[0]->AgentList) n += sheep->AgentSpeed != 0;
        return n;
    };
    ASSERT_EQ(awake(), 0);
    r.run(6.0f);
    EXPECT_GT(awake(), 0);
    EXPECT_EQ(r.field.delivered(), 0);
    EXPECT_LT(r.field.dogPosition().z, 0.0f) << "it came from below the group, the side away from the pen";
}

TEST(HerdingBot, LetsGoWhenThePlayEnds) {
    BotRun r;
    r.run(4.0f);
    ASSERT_TRUE(r.bot.pointerHeld());
    r.field.game->SwitchState("GameOver");
    r.frame();
    EXPECT_TRUE(r.input().pointerUpThisFrame());
    EXPECT_FALSE(r.input().pointerHeld());
    r.run(1.0f);
    EXPECT_FALSE(r.input().pointerHeld());
    EXPECT_EQ(r.bot.mode(), HerdingBot::Mode::Idle);
}

// A lone blue sheep stands next to a wolf while the red herd waits for the dog: the dog comes
// round the sheep to its wolf side and pushes it off before it herds the red sheep.
TEST(HerdingBot, StepsBetweenAWolfAndASheepOfAnyColourNearIt) {
    FlockSettings wolf = scatteredFlock(FlockPlacement::CenterRight, 1, 0, 0, FlockAgentType::Other);
    wolf.Static = true;
    const FieldLevel level{{scatteredFlock(FlockPlacement::CenterLeft, 8, 0.4f, 0),
                            scatteredFlock(FlockPlacement::CenterRight, 1, 0, 1), wolf},
                           {FinishPlacement::TopLeft, FinishPlacement::TopRight}};
    HerdingField field(1);
    field.play(level);
    field.scene.frame(kDt);
    SceneNode& wolfNode = field.level->Flocks[2]->AgentList.at(0)->node();
    wolfNode.setWorldPosition(Vec3(13, 0, 2.5f));
    const FlockAgent& blue = *field.level->Flocks[1]->AgentList.at(0);

    HerdingBot bot(field.scene);
    bool guarded = false;
    float farthest = 0;
    for (int i = 0; i < static_cast<int>(15.0f / kDt) && field.inPlay(); ++i) {
        bot.step();
        field.scene.frame(kDt);
        guarded = guarded || bot.mode() == HerdingBot::Mode::Guard;
        const Vec3 offset = blue.node().worldPosition() - wolfNode.worldPosition();
        farthest = std::max(farthest, glm::length(Vec2(offset.x, offset.z)));
    }
    EXPECT_TRUE(guarded);
    EXPECT_TRUE(field.inPlay()) << "the wolf caught a sheep";
    EXPECT_GT(farthest, HerdingBot::Settings{}.guardRelease);
}
