/*
 * Steers the dog from delayed sightings of the scene. Each step first records what is visible now,
 * then, when a plan is due, picks a pen and a group of sheep from an older sighting and turns the
 * way to go into an imprecise drag. That drag is kept until a later plan replaces it, while the
 * finger is pressed or rested step by step. The phase and the target colour carry over between
 * plans, so a push goes on until the dog leaves the group's back or the colour runs out.
 */
#include "app/bot/novice_player.h"

#include <algorithm>
#include <cmath>

#include "framework/managers/game_manager.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
// Frame times add up in floating point: a moment due at t is taken as reached a little before.
constexpr double kTimeSlack = 1e-6;

Vec2 ground(const Vec3& p) {
    return Vec2(p.x, p.z);
}
Vec2 unitOr(const Vec2& v, const Vec2& fallback) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : fallback;
}

template <class T>
T* registered() {
    return T::HasInstance() ? T::Instance() : nullptr;
}

NovicePlayer::SeenPen seenPen(const Finish& finish) {
    const SceneNode& pen = finish.node();
    NovicePlayer::SeenPen seen;
    seen.centre = ground(pen.worldPosition());
    // The back wall is along the pen's forward axis; the mouth opens the other way.
    seen.out = unitOr(-ground(pen.forward()), Vec2(0, -1));
    seen.color = finish.FlockAgentColor;
    if (const Collider* zone = pen.getComponent<Collider>()) {
        const Vec3 e = zone->worldBounds().extents;
        // Projects the box's world extents onto the pen's own axes; out.y is the z part. With out
        // (0, -1) and extents 3 in x and 1 in z, the half depth is 1 and the half width 3; a
        // quarter turn swaps them.
        seen.halfDepth = std::fabs(seen.out.x) * e.x + std::fabs(seen.out.y) * e.z;
        seen.halfWidth = std::fabs(seen.out.y) * e.x + std::fabs(seen.out.x) * e.z;
    }
    return seen;
}
}  // namespace

NovicePlayer::NovicePlayer(Scene& scene, uint64_t seed, PointerTarget* pointer)
    : NovicePlayer(scene, seed, Settings{}, pointer) {}

NovicePlayer::NovicePlayer(Scene& scene, uint64_t seed, const Settings& settings, PointerTarget* pointer)
    : _scene(scene),
      _finger(scene, pointer ? *pointer : scene.service<Input>()),
      _settings(settings),
      _hand(seed, settings.hand) {}

// Looking comes before the test for movement, so sightings go on being gathered while the player
// is held still. Such a pause keeps _playingSince and the plan times; only a failed look resets
// them.
void NovicePlayer::step() {
    const double now = _scene.clock().time;
    if (!look(now)) {
        _phase = Phase::Idle;
        _playingSince = -1;
        release();
        return;
    }
    const LevelManager* level = registered<LevelManager>();
    const Player* player = level ? level->Player : nullptr;
    if (!player || !player->_canMove) {
        release();
        return;
    }
    // A negative _playingSince means play has not begun. The first plan is due at once, but does
    // nothing until a sighting is old enough.
    if (_playingSince < 0) {
        _playingSince = now;
        _nextPlan = now;
    }
    if (now + kTimeSlack >= _nextPlan) {
        plan(now);
        // Counts from the due time and not from now, so late frames do not add up: with an
        // interval of 0.25, a plan due at 0.5 and made at 0.52 is followed by one at 0.75.
        _nextPlan += _settings.replanInterval;
    }
    // A plan that found nothing to herd leaves a zero reach, which lifts the finger.
    if (fingerResting(now) || _drag.reachShare <= 0) {
        release();
        return;
    }
    press();
}

bool NovicePlayer::look(double now) {
    const GameManager* game = registered<GameManager>();
    LevelManager* level = registered<LevelManager>();
    if (!game || !game->IsGameInProgress() || !level || !level->Player) return false;
    const SceneNode& dog = level->Player->node();
    if (!dog.activeInHierarchy()) return false;

    Sighting seen;
    seen.time = now;
    seen.dog = ground(dog.worldPosition());
    for (const Flock* flock : level->Flocks) {
        if (!flock || !flock->node().activeInHierarchy()) continue;
        for (const FlockAgent* agent : flock->AgentList) {
            if (!agent || !agent->node().activeInHierarchy()) continue;
            const Vec2 at = ground(agent->node().worldPosition());
            // Agents of a type other than Sheep are all recorded as wolves.
            if (flock->FlockAgentType == FlockAgentType::Sheep)
                seen.sheep.push_back(SeenSheep{at, agent->FlockAgentColor});
            else
                seen.wolves.push_back(at);
        }
    }
    for (const Finish* pen : level->Finishes())
        if (pen && pen->node().activeInHierarchy()) seen.pens.push_back(seenPen(*pen));

    _sightings.push_back(std::move(seen));
    // Keep the newest sighting that is old enough to act on, and everything after it.
    const double due = now - _settings.perceptionDelay + kTimeSlack;
    while (_sightings.size() > 1 && _sightings[1].time <= due) _sightings.pop_front();
    return true;
}

// The newest sighting at least perceptionDelay old, or null while there is none. With a delay of
// 0.3 at time 1.0 and sightings at 0.6, 0.7 and 0.8, look has dropped 0.6 and this returns 0.7.
const NovicePlayer::Sighting* NovicePlayer::recalled(double now) const {
    const double due = now - _settings.perceptionDelay + kTimeSlack;
    for (auto it = _sightings.rbegin(); it != _sightings.rend(); ++it)
        if (it->time <= due) return &*it;
    return nullptr;
}

void NovicePlayer::plan(double now) {
    const Sighting* seen = recalled(now);
    // Without a sighting to act on, the previous drag stays in force; only a sighting with nothing
    // to herd clears it.
    if (!seen) return;
    // Copied, because look later removes old sightings from the queue.
    _planSighting = *seen;
    const std::optional<Vec2> way = wayFrom(*seen);
    if (!way) {
        _meant = Vec2(0, 0);
        _drag = NoviceHand::Drag{};
        return;
    }
    _meant = *way;
    _drag = _hand.aim(*way);
}

std::optional<Vec2> NovicePlayer::wayFrom(const Sighting& seen) {
    const SeenPen* pen = chooseTarget(seen);
    if (!pen) {
        _phase = Phase::Idle;
        return std::nullopt;
    }
    const Group group = groupOf(seen, pen->color);
    // With a pen at (0, 10) opening along (0, -1) and a half depth of 1, the mouth is (0, 9). A
    // group at the origin of radius 1 with a behindMargin of 2 then puts the dog's place at (0,
    // -3).
    const Vec2 mouth = pen->centre + pen->out * pen->halfDepth;
    const Vec2 towardsPen = unitOr(mouth - group.centre, Vec2(0, 1));
    const Vec2 behind = group.centre - towardsPen * (group.radius + _settings.behindMargin);

    // A push has wider limits than the arrival that starts it, so small drifts do not break it
    // off. The dot product tells how far the dog is past the group's centre towards the pen, the
    // cross product how far it is off that line.
    if (_phase == Phase::Push) {
        const Vec2 offset = seen.dog - group.centre;
        const float ahead = glm::dot(offset, towardsPen);
        const float beside = std::fabs(towardsPen.x * offset.y - towardsPen.y * offset.x);
        if (ahead > group.radius + _settings.overshoot || beside > group.radius + _settings.sideSlack)
            _phase = Phase::Approach;
    }
    if (_phase != Phase::Push) {
        _phase = glm::length(behind - seen.dog) <= _settings.arriveDistance ? Phase::Push : Phase::Approach;
    }
    // While pushing, the dog heads for the mouth itself, through the group. The length does not
    // matter, as the hand uses only the direction.
    return _phase == Phase::Push ? mouth - seen.dog : behind - seen.dog;
}

// The colour being herded is kept until none of its sheep are out; then the nearest group of
// another colour is taken.
const NovicePlayer::SeenPen* NovicePlayer::chooseTarget(const Sighting& seen) {
    const auto hasSheep = [&](const ColorRGBA& color) {
        return std::any_of(seen.sheep.begin(), seen.sheep.end(),
                           [&](const SeenSheep& s) { return approxEqual(s.color, color); });
    };
    const SeenPen* best = nullptr;
    float bestDistance = 0;
    for (const SeenPen& pen : seen.pens) {
        if (!hasSheep(pen.color)) continue;
        // The kept colour wins at once, whatever nearer pen was found before it; among pens of one
        // colour the first listed is used.
        if (_targetColor && approxEqual(*_targetColor, pen.color)) return &pen;
        const float distance = glm::length(groupOf(seen, pen.color).centre - seen.dog);
        if (best && distance >= bestDistance) continue;
        best = &pen;
        bestDistance = distance;
    }
    if (!best) {
        _targetColor.reset();
        return nullptr;
    }
    // A new colour means another group, so a push begun on the old one must not carry over.
    if (!_targetColor || !approxEqual(*_targetColor, best->color)) _phase = Phase::Approach;
    _targetColor = best->color;
    return best;
}

// The biggest cluster of the colour's sheep, each within strayDistance of another in it.
NovicePlayer::Group NovicePlayer::groupOf(const Sighting& seen, const ColorRGBA& color) const {
    std::vector<Vec2> sheep;
    for (const SeenSheep& s : seen.sheep)
        if (approxEqual(s.color, color)) sheep.push_back(s.at);
    std::vector<int> cluster(sheep.size(), -1);
    std::vector<size_t> sizes;
    for (size_t first = 0; first < sheep.size(); ++first) {
        if (cluster[first] >= 0) continue;
        const int id = static_cast<int>(sizes.size());
        std::vector<size_t> queue{first};
        cluster[first] = id;
        // The queue grows while it is walked, hence the indices. Sheep link in chains: at x = 0, 2
        // and 4 with a strayDistance of 2.5 they form one cluster, though the ends are 4 apart.
        for (size_t q = 0; q < queue.size(); ++q)
            for (size_t j = 0; j < sheep.size(); ++j)
                if (cluster[j] < 0 && glm::length(sheep[j] - sheep[queue[q]]) <= _settings.strayDistance) {
                    cluster[j] = id;
                    queue.push_back(j);
                }
        sizes.push_back(queue.size());
    }
    Group group;
    // Without sheep there are no sizes to take a maximum of.
    if (sheep.empty()) return group;
    // Of equally big clusters the first one found is taken.
    const int biggest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    for (size_t i = 0; i < sheep.size(); ++i)
        if (cluster[i] == biggest) group.centre += sheep[i];
    group.centre /= static_cast<float>(sizes[static_cast<size_t>(biggest)]);
    for (size_t i = 0; i < sheep.size(); ++i)
        if (cluster[i] == biggest)
            group.radius = std::max(group.radius, glm::length(sheep[i] - group.centre));
    return group;
}

// The rest comes at the end of each cycle, so play starts with the finger free to press: with
// liftEvery 5 and liftFor 0.5 it rests from 4.5 to 5 seconds.
bool NovicePlayer::fingerResting(double now) const {
    const double phase = std::fmod(now - _playingSince + kTimeSlack, _settings.liftEvery);
    return phase >= _settings.liftEvery - _settings.liftFor;
}

void NovicePlayer::press() {
    if (!_finger.hold(screenSize() * _settings.pressPoint)) return;
    // Ground x is screen right, ground z is screen up.
    _finger.dragBy(_drag.direction * (_drag.reachShare * reachPixels()));
}

void NovicePlayer::release() {
    _finger.lift();
}

// The canvas scale turns the handle's travel into screen pixels. Without a joystick or canvas, a
// tenth of the shorter side is used, 108 pixels on a 1080 by 1920 screen.
float NovicePlayer::reachPixels() const {
    const LevelManager* level = registered<LevelManager>();
    const DynamicJoystick* joystick = level ? level->DynamicJoystick : nullptr;
    if (const Canvas* canvas = joystick ? Canvas::of(joystick->node()) : nullptr)
        return _settings.handleTravel * canvas->scaleFactor();
    const Vec2 screen = screenSize();
    return 0.1f * std::min(screen.x, screen.y);
}

Vec2 NovicePlayer::screenSize() const {
    const Camera& camera = _scene.service<VirtualCameraRig>().camera();
    return Vec2(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight()));
}
