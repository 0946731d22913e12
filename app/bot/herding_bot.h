#pragma once
#include <optional>
#include <vector>

#include "app/bot/finger.h"
#include "platform/math/math_types.h"

class Finish;
class Flock;
class Multiplier;
struct LevelData;
class FlockAgent;
class NavigationSurface;
class Player;
class PointerTarget;
class Scene;

// Plays a herding level the way a finger on the floating joystick would: it reads where the dog,
// the sheep, the pens and the wolves are, and presses, drags and releases the pointer.
//
// It follows the collect-and-drive rule of shepherding models, one colour at a time. The group is
// the biggest cluster of the colour's sheep. A sheep that lags behind it beyond a radius growing
// with the group (k * sqrt(n)) is a stray and is fetched: the dog goes to its back, on the side
// away from the group's centre, and pushes it in. Otherwise the dog drives: it stands behind the
// rearmost sheep as seen from the pen's mouth, close enough to touch it (an untouched sheep does
// not move), and follows as the sheep flee towards the pen. Where the straight way to its point
// crosses the group, the sheep it pushes or a wolf, the dog goes round at a radius instead of
// through, unless it already stands at that sheep's back, and on its way it keeps off sheep that
// its heading would send the wrong way. It goes round flocks that hold none of the colour being
// herded, as its touch reaches far enough to scatter them from before their own pens. The sheep's
// ways keep clear of wolves and of pens of other colours. Before all of that, a sheep of any
// colour that has come near a wolf is guarded: the dog steps in between and pushes it off.
//
// All places are on the ground plane as Vec2(x, z). The bot draws no random numbers and reads
// only game time, so the same scene and frame times give the same game.
class HerdingBot {
public:
    struct Settings {
        // How far the finger is dragged from where it went down, in pixels. The joystick only
        // reads the direction, so any reach beyond its handle's radius works; 0 takes a tenth of
        // the shorter side of the screen, a little more than a joystick usually allows.
        float dragRadius = 0;
        // Where the finger goes down, as shares of the screen's width and height: lower middle.
        Vec2 pressPoint{0.5f, 0.25f};
        // A sheep farther than strayFactor * sqrt(n), and at least minStrayRadius, from the
        // centre of its n-strong group is a stray.
        float strayFactor = 2.0f;
        float minStrayRadius = 2.0f;
        // Sheep this close to one another belong to the same cluster; the biggest is the group.
        float linkDistance = 3.0f;
        // A fetched stray counts as back once within this share of the stray radius.
        float strayBackShare = 0.6f;
        // Seconds of game time the dog spends on one stray before it leaves it alone for
        // leaveAlone seconds.
        float fetchPatience = 10.0f;
        float leaveAlone = 10.0f;
        // How far behind the sheep it pushes the dog stands, as a share of the distance at which
        // it touches one (below 1, so that it touches: untouched sheep do not move).
        float pushDepth = 0.75f;
        // The dog keeps pushing the same sheep until another lags this much farther behind.
        float switchMargin = 1.0f;
        // Sheep not yet in front of a pen's mouth are first brought this far before it.
        float penApproach = 2.5f;
        // A sheep is pushed straight at the pen's centre when that way crosses the mouth at
        // least this far (beyond its own radius) inside the posts.
        float mouthMargin = 0.75f;
        // In the video mode sheep are taken across an adding gate at least gateMargin (beyond
        // their own radius) inside its posts, to gateApproach beyond its far side.
        float gateMargin = 1.0f;
        float gateApproach = 2.0f;
        // A pushed sheep that has come no nearer its goal by stallMove while the dog was at it
        // for stallSteps steps is stuck: from then on the dog stands closer, by closeInShare,
        // down to minPushDepth.
        float stallMove = 0.3f;
        int stallSteps = 45;
        float closeInShare = 0.7f;
        float minPushDepth = 0.3f;
        // A push still stuck at the smallest depth (a sheep wedged in the corner of a wall, say)
        // is turned by wiggleDegrees, to one side and then the other, for wiggleSeconds.
        float wiggleDegrees = 60.0f;
        float wiggleSeconds = 2.0f;
        // The dog is on a pushed sheep's back side when the cosine between the push and the way
        // from the sheep to the dog is below -backSide.
        float backSide = 0.9f;
        // Room kept between the dog and what it goes round, beyond the touching distance.
        float clearance = 0.75f;
        // On its way the dog stays this much beyond touching distance from sheep it would send
        // the wrong way.
        float keepOffMargin = 0.5f;
        // In the video mode, the most that keeping off may turn the dog's way, as a share of it.
        float videoKeepOff = 0.8f;
        // Sheep this close to the pushed one flee with it and are pushed with it.
        float huddleDistance = 1.5f;
        // The dog passes sheep of other colours this much beyond touching distance.
        float bystanderMargin = 0.3f;
        // Within this distance of its point the dog stands still.
        float arriveDistance = 0.2f;
        // Routes of the sheep keep this far from a wolf; the dog keeps its touching distance
        // plus `clearance` from one.
        float wolfClearance = 5.0f;
        // Routes of the sheep keep this far beyond the half width of a removing gate.
        float removingGateClearance = 1.5f;
        // A sheep of any colour this near a wolf is guarded first: the dog steps in between and
        // pushes it off until it is guardRelease away.
        float guardDistance = 3.0f;
        float guardRelease = 5.0f;
        // A wolf that walks on its own and has come this near a sheep is chased off: the dog
        // touches it from the sheep's side until it is chaseRelease from every sheep.
        float chaseDistance = 6.0f;
        float chaseRelease = 9.0f;
        // A chase that has not driven the wolf off in chasePatience seconds (a wolf pinned at a
        // fence, say) gives way to the herding for chaseRest seconds.
        float chasePatience = 4.0f;
        float chaseRest = 4.0f;
        // A dog that has come less than stallRoundMove from where it was stallRoundSteps steps
        // ago, going round something all the while, goes round the other way.
        float stallRoundMove = 0.5f;
        int stallRoundSteps = 60;
        // Used when the scene does not show them: the dog's and a sheep's contact radius.
        float fallbackDogRadius = 1.0f;
        float fallbackSheepRadius = 0.5f;
    };

    enum class Mode { Idle, Fetch, Drive, Guard };

    // The bot's finger goes to `pointer` (a session, which routes presses UI-first), or
    // without one straight to the scene's Input. The pointer must outlive the bot.
    explicit HerdingBot(Scene& scene, PointerTarget* pointer = nullptr);
    HerdingBot(Scene& scene, const Settings& settings, PointerTarget* pointer = nullptr);

    // Call once before each frame.
    void step();

    Mode mode() const { return _mode; }
    // Where the dog is heading, as Vec2(x, z); meaningful while fetching or driving.
    const Vec2& goal() const { return _goal; }
    // The pen whose colour is being herded; none while idle.
    const Finish* targetPen() const { return _targetPen; }
    bool pointerHeld() const { return _finger.held(); }

private:
    // The pen being herded, from its outer zone: the mouth opens along `out`.
    struct PenShape {
        Vec2 centre{0, 0};
        Vec2 out{0, -1};
        float halfWidth = 0;
        float halfDepth = 0;
    };

    // Something the sheep must not be pushed into, and how far to keep them from it.
    struct Hazard {
        Vec2 centre;
        float clearance = 0;
    };

    static constexpr int kNoDisc = -1000;

    struct Disc {
        Vec2 centre;
        float radius = 0;
        // Which obstacle this is: the group, the pushed sheep, a wolf.
        int key = 0;
        // For the pushed sheep: the unit direction it is to be pushed. A dog already on its
        // back side may walk straight to its point; (0, 0) for the other discs.
        Vec2 pushedTowards{0, 0};
    };

    // The direction the dog should run this frame; (0, 0) to stand still, none to let go.
    std::optional<Vec2> decide();
    bool gatherScene();
    void gatherWolves();
    // Where to stand to push a sheep of any colour off a wolf it is about to meet; none when
    // every sheep is clear of the wolves.
    std::optional<Vec2> guardPoint();
    // Where to stand to drive a stalking wolf away from the sheep; none when no wolf stalks near.
    std::optional<Vec2> chasePoint();
    // Keeps the pen being herded while sheep of its colour are left in the flocks, else picks
    // the one whose sheep are nearest to the dog, preferring pens that still need sheep.
    Finish* choosePen();
    bool leftAsFull(const Finish& pen) const;
    // The sheep of the pen's colour still steered by their flocks, and their centre.
    void gatherSheep(const Finish& pen);
    void findGroup();
    // The index of the group's anchor sheep in _sheep; it is in the group after findGroup.
    size_t anchorIndex() const;
    void measureReach();
    // Discs round the sheep of other colours that stand apart from the herd being driven.
    void addBystanders();

    // The stray to fetch, or none when the group is together.
    std::optional<size_t> pickStray();
    float strayRadius() const;
    float touchDistance() const { return _dogRadius + _sheepRadius; }
    Vec2 fetchPoint(size_t stray);
    Vec2 drivePoint();
    static PenShape shapeOf(const Finish& pen);
    // Where a sheep should go next when the herd's way for it is `goal`.
    Vec2 sheepGoal(const Vec2& sheep, const Vec2& goal) const;
    // Where a sheep at `from` should be pushed next on its way into the pen being herded.
    Vec2 penGoal(const Vec2& from) const;
    // penGoal, but in the video mode a sheep that no adding gate has cloned yet is first taken
    // through one.
    Vec2 herdGoal(size_t sheep) const;
    // Where an uncloned sheep at `from` should be pushed next on its way through an adding gate.
    Vec2 gateGoal(const Vec2& from) const;
    // Remembers, in the video mode, the sheep that have stood in an adding gate.
    void noteGateCrossings();
    bool throughGate(const FlockAgent& sheep) const;
    Vec2 pushPoint(size_t sheep, const Vec2& towards);
    void gatherHazards();
    bool penInTheWay(const Vec2& from, const Vec2& to) const;
    // The goal itself, or a point beside the first hazard that the way from `from` would pass
    // too close to, for a herd `width` wide.
    Vec2 safeGoal(const Vec2& from, const Vec2& goal, float width = 0) const;
    // A point behind `sheep` on the side away from `towards`; turned along a fence when that
    // point cannot be stood on.
    Vec2 behind(const Vec2& sheep, const Vec2& towards, float distance) const;
    Vec2 awayFromWolves(const Vec2& point) const;
    Vec2 route(const Vec2& target, const std::vector<Disc>& discs);
    Vec2 keepOff(const Vec2& direction) const;
    Vec2 goRound(const Vec2& target, const Disc& disc);
    // Takes the other way round `disc` when it is open, else keeps `way`.
    Vec2 turnRound(const Disc& disc, const Vec2& target, const Vec2& way);
    // The direction round `disc` towards `target`, going `way` round (+1 or -1, as _sense).
    Vec2 wayRound(const Disc& disc, int way, const Vec2& target) const;
    int chooseSense(const Vec2& target, const Disc& disc) const;
    // The angle the dog walks round `disc` to face `target` from its centre, going `sense` way.
    float sweepTowards(const Vec2& target, const Disc& disc, int sense) const;
    // Whether the circle round `disc` can be walked from the dog's side for `sweep` radians.
    bool arcWalkable(const Disc& disc, int sense, float sweep) const;
    bool withinDogBounds(const Vec2& point) const;
    bool walkable(const Vec2& point) const;
    // The point, or the nearest one a sheep could stand on.
    Vec2 standable(const Vec2& point) const;

    void press(const Vec2& direction);
    void release();
    Vec2 screenSize() const;

    Scene& _scene;
    Finger _finger;
    Settings _settings;
    Mode _mode = Mode::Idle;
    Vec2 _goal{0, 0};

    // Looked up every step; the scene outlives the bot's use of them.
    Player* _player = nullptr;
    std::vector<Finish*> _pens;
    std::vector<Flock*> _flocks;
    NavigationSurface* _surface = nullptr;
    Vec2 _dog{0, 0};
    bool _videoMode = false;

    // Remembered between steps only as identities: compared with what the scene shows now and
    // never read unless found there again.
    Finish* _targetPen = nullptr;
    const FlockAgent* _stray = nullptr;
    const FlockAgent* _pushed = nullptr;
    const FlockAgent* _guarded = nullptr;
    const FlockAgent* _chased = nullptr;
    double _chaseFrom = 0;
    double _chaseRestUntil = 0;
    double _strayFrom = 0;
    const FlockAgent* _leftAlone = nullptr;
    double _leftAloneUntil = 0;
    const FlockAgent* _stallSheep = nullptr;
    float _stallBest = 0;
    int _stillSteps = 0;
    // The push depth in use, as a share of the touching distance; only ever shrinks.
    float _depthShare = 0;
    // +1 or -1 while a stuck push is turned, until _wiggleUntil; the next turn goes the other way.
    float _wiggleSign = -1;
    double _wiggleUntil = -1;
    // The way round obstacles: +1 counter-clockwise seen from above, -1 clockwise, 0 not chosen.
    int _sense = 0;
    // Steps into the current stretch of going round, and where the dog stood as it began.
    int _roundSteps = 0;
    Vec2 _roundFrom{0, 0};
    // The disc the way round was last taken for.
    int _senseKey = kNoDisc;

    PenShape _pen;
    std::vector<Hazard> _hazards;
    std::vector<Hazard> _penHazards;
    std::vector<PenShape> _otherPens;
    std::vector<Disc> _discs;
    std::vector<const FlockAgent*> _sheepAgents;
    std::vector<Vec2> _sheep;
    std::vector<Vec2> _wolves;
    // The gates the current record placed, found again when another record is built.
    std::vector<const Multiplier*> _gates;
    const LevelData* _gatesOf = nullptr;
    // In the video mode: the adding gates, and the sheep that have come through one (or are
    // clones, which no gate clones again).
    std::vector<PenShape> _addingGates;
    std::vector<const FlockAgent*> _crossed;
    // The wolves of flocks that are not static: they may walk without the dog.
    std::vector<const FlockAgent*> _prowlers;
    // The sheep being pushed this step, as an index into _sheep.
    size_t _pushIndex = 0;
    Vec2 _pushTowards{0, 0};
    // Per sheep: its cluster. The group is cluster _group, of _groupSize sheep, centred on
    // _centre; _groupAnchor is one of its sheep, kept from step to step.
    std::vector<int> _cluster;
    std::vector<int> _clusterScore;
    std::vector<size_t> _queue;
    int _group = 0;
    size_t _groupSize = 0;
    const FlockAgent* _groupAnchor = nullptr;
    Vec2 _centre{0, 0};
    float _extent = 0;
    float _dogRadius = 0;
    float _sheepRadius = 0;
    float _wolfRadius = 0;
};
