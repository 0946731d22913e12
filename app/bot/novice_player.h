#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "app/bot/finger.h"
#include "app/bot/novice_hand.h"
#include "platform/math/color.h"
#include "platform/math/math_types.h"

class PointerTarget;
class Scene;

// Plays a herding level as someone new to the game does, through the same pointer as the bot.
//
// It looks at the screen every frame (the dog, the sheep still out, the pens, the wolves) but
// acts on what it saw perceptionDelay ago, and makes up its mind only every replanInterval. Its
// plan is the obvious one: take the nearest colour still out, walk to the point behind its group
// on the side away from its pen, then push straight through the group towards the pen's mouth.
// Sheep more than strayDistance from the group are not fetched, and wolves get no special care.
// Each plan is carried out by a NoviceHand, which misses the aim and drags a random share of
// the joystick's reach; every liftEvery seconds the finger leaves the screen for liftFor.
//
// All places are on the ground plane as Vec2(x, z). Under one seed, scene and frame times it
// plays the same game.
class NovicePlayer {
public:
    struct Settings {
        double perceptionDelay = 0.25;
        double replanInterval = 0.25;
        double liftEvery = 3.0;
        double liftFor = 0.3;
        // Sheep of a colour within this distance of one another form one group; the biggest
        // group is herded and the others are left where they are.
        float strayDistance = 4.0f;
        // How far behind the group's rearmost sheep the dog goes before it pushes.
        float behindMargin = 1.5f;
        // Within this distance of the point behind the group the push starts.
        float arriveDistance = 1.5f;
        // The push is given up (and the dog walks round again) once the dog is this far past
        // the group's front sheep towards the pen, or this far beside the group.
        float overshoot = 0.0f;
        float sideSlack = 3.0f;
        // The handle's travel in canvas units: 0.3 of the 300-unit background.
        float handleTravel = 90.0f;
        // Where the finger goes down, as shares of the screen's width and height.
        Vec2 pressPoint{0.5f, 0.25f};
        NoviceHand::Settings hand;
    };

    struct SeenSheep {
        Vec2 at{0, 0};
        ColorRGBA color;
    };
    struct SeenPen {
        Vec2 centre{0, 0};
        // The way out of its mouth.
        Vec2 out{0, -1};
        float halfWidth = 0;
        float halfDepth = 0;
        ColorRGBA color;
    };
    // What the screen showed at one moment.
    struct Sighting {
        double time = 0;
        Vec2 dog{0, 0};
        std::vector<SeenSheep> sheep;
        std::vector<SeenPen> pens;
        std::vector<Vec2> wolves;
    };

    enum class Phase { Idle, Approach, Push };

    // `pointer`: where the finger goes (a session routes it UI-first); none feeds the scene's Input.
    NovicePlayer(Scene& scene, uint64_t seed, PointerTarget* pointer = nullptr);
    NovicePlayer(Scene& scene, uint64_t seed, const Settings& settings, PointerTarget* pointer = nullptr);

    // Call once before each frame.
    void step();

    Phase phase() const { return _phase; }
    // The sighting the current plan was made from; none before the first plan.
    const std::optional<Sighting>& planSighting() const { return _planSighting; }
    // The way the plan means the dog to run, before the hand's error; (0, 0) with no plan.
    const Vec2& meant() const { return _meant; }
    const NoviceHand::Drag& drag() const { return _drag; }
    bool pointerHeld() const { return _finger.held(); }

private:
    struct Group {
        Vec2 centre{0, 0};
        float radius = 0;
    };

    // False while the game shows nothing to play.
    bool look(double now);
    void plan(double now);
    // The latest sighting at least perceptionDelay old, or none yet.
    const Sighting* recalled(double now) const;
    std::optional<Vec2> wayFrom(const Sighting& seen);
    const SeenPen* chooseTarget(const Sighting& seen);
    Group groupOf(const Sighting& seen, const ColorRGBA& color) const;
    bool fingerResting(double now) const;

    void press();
    void release();
    float reachPixels() const;
    Vec2 screenSize() const;

    Scene& _scene;
    Finger _finger;
    Settings _settings;
    NoviceHand _hand;
    std::deque<Sighting> _sightings;
    std::optional<Sighting> _planSighting;

    Phase _phase = Phase::Idle;
    std::optional<ColorRGBA> _targetColor;
    Vec2 _meant{0, 0};
    NoviceHand::Drag _drag;
    double _nextPlan = -1;
    double _playingSince = -1;
};
