#include "app/bot/herding_bot.h"

#include <algorithm>
#include <cmath>

#include "framework/managers/game_manager.h"
#include "game/course/multiplier.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/player/player.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/pointer_target.h"
#include "platform/math/color.h"
#include "platform/math/deterministic_math.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;
// Obstacle keys: the group, the sheep being pushed, then one per wolf; sheep of other colours.
constexpr int kGroupKey = 0;
constexpr int kPushedKey = 1;
constexpr int kFirstWolfKey = 2;
constexpr int kBystanderKey = -1;

Vec2 ground(const Vec3& p) {
    return Vec2(p.x, p.z);
}
float cross(const Vec2& a, const Vec2& b) {
    return a.x * b.y - a.y * b.x;
}
// A quarter turn counter-clockwise seen from above (from +x towards +z).
Vec2 leftOf(const Vec2& v) {
    return Vec2(-v.y, v.x);
}
Vec2 unitOr(const Vec2& v, const Vec2& fallback) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : fallback;
}
Vec2 turned(const Vec2& v, float radians) {
    const float c = dmath::cos(radians);
    const float s = dmath::sin(radians);
    return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}
// From a to b in (-pi, pi], counter-clockwise positive.
float angleBetween(const Vec2& a, const Vec2& b) {
    return dmath::atan2(cross(a, b), glm::dot(a, b));
}
// The distance from p to the segment ab; `along` says where its nearest point lies (0 at a).
float distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b, float& along) {
    const Vec2 ab = b - a;
    const float lengthSq = glm::dot(ab, ab);
    along = lengthSq > 1e-10f ? std::clamp(glm::dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * along));
}

float groundRadius(const Collider& collider) {
    const Vec3 extents = collider.worldBounds().extents;
    return std::max(extents.x, extents.z);
}

// The widest live collider of the dog's nodes tagged "Player": the volume that touches sheep.
float dogRadiusIn(const SceneNode& node) {
    if (!node.activeInHierarchy()) return 0;
    float radius = 0;
    if (node.compareTag("Player"))
        for (const auto& component : node.components())
            if (const auto* collider = dynamic_cast<const Collider*>(component.get()))
                if (collider->enabled()) radius = std::max(radius, groundRadius(*collider));
    for (const SceneNode* child : node.children()) radius = std::max(radius, dogRadiusIn(*child));
    return radius;
}

float agentRadius(const FlockAgent& agent, float fallback) {
    const Collider* collider = agent.node().getComponent<Collider>();
    return collider ? groundRadius(*collider) : fallback;
}

template <class T>
T* registered() {
    return T::HasInstance() ? T::Instance() : nullptr;
}
}  // namespace

HerdingBot::HerdingBot(Scene& scene, PointerTarget* pointer) : HerdingBot(scene, Settings{}, pointer) {}

HerdingBot::HerdingBot(Scene& scene, const Settings& settings, PointerTarget* pointer)
    : _scene(scene),
      _finger(scene, pointer ? *pointer : scene.service<Input>()),
      _settings(settings),
      _depthShare(settings.pushDepth) {}

void HerdingBot::step() {
    const std::optional<Vec2> direction = decide();
    if (!direction) {
        release();
        return;
    }
    press(*direction);
}

std::optional<Vec2> HerdingBot::decide() {
    _mode = Mode::Idle;
    if (!gatherScene()) return std::nullopt;
    _targetPen = choosePen();
    if (!_targetPen) return std::nullopt;
    findGroup();
    measureReach();
    _pen = shapeOf(*_targetPen);
    gatherHazards();
    noteGateCrossings();

    _discs.clear();
    if (const std::optional<Vec2> guard = guardPoint()) {
        _mode = Mode::Guard;
        _goal = *guard;
        if (glm::length(_goal - _dog) <= _settings.arriveDistance) return Vec2(0, 0);
        return unitOr(route(_goal, _discs), Vec2(0, 0));
    }
    if (const std::optional<Vec2> chase = chasePoint()) {
        _mode = Mode::Guard;
        _goal = *chase;
        if (glm::length(_goal - _dog) <= _settings.arriveDistance) return Vec2(0, 0);
        return unitOr(route(_goal, _discs), Vec2(0, 0));
    }
    if (const std::optional<size_t> stray = pickStray()) {
        _mode = Mode::Fetch;
        _goal = fetchPoint(*stray);
    } else {
        _mode = Mode::Drive;
        _goal = drivePoint();
        _discs.push_back(Disc{_centre, _extent + touchDistance() + _settings.clearance, kGroupKey});
    }
    const float wolfDistance = _dogRadius + _wolfRadius + _settings.clearance;
    for (size_t i = 0; i < _wolves.size(); ++i)
        _discs.push_back(Disc{_wolves[i], wolfDistance, kFirstWolfKey + static_cast<int>(i)});
    addBystanders();
    _goal = awayFromWolves(_goal);

    if (glm::length(_goal - _dog) <= _settings.arriveDistance) return Vec2(0, 0);
    return keepOff(unitOr(route(_goal, _discs), Vec2(0, 0)));
}

// A sheep that the dog touches runs off, and with many flocks' tuning it runs the way the dog
// is heading. So on its way the dog keeps off every sheep but the one it pushes, unless its
// heading would send that sheep where it should go anyway.
Vec2 HerdingBot::keepOff(const Vec2& direction) const {
    const float reach = touchDistance() + _settings.keepOffMargin;
    Vec2 result = direction;
    for (size_t i = 0; i < _sheep.size(); ++i) {
        const Vec2 offset = _dog - _sheep[i];
        const float distance = glm::length(offset);
        if (distance >= reach) continue;
        // The pushed sheep is to be touched, but only from its back; so are those huddled with it,
        // which flee the same way.
        const bool withPushed = glm::length(_sheep[i] - _sheep[_pushIndex]) <= _settings.huddleDistance;
        if (withPushed &&
            glm::dot(unitOr(offset, direction), unitOr(_sheep[_pushIndex] - _pushTowards, direction)) > 0.6f)
            continue;
        const Vec2 goal = i == _pushIndex ? _pushTowards : _mode == Mode::Drive ? herdGoal(i) : _centre;
        if (glm::dot(direction, unitOr(goal - _sheep[i], direction)) > 0.5f) continue;
        result += unitOr(offset, -direction) * (2.0f * (reach - distance) / reach);
    }
    if (_videoMode) {
        // The gates' clones stand in heaps, whose summed push would turn the dog back before it
        // reached its point: they may only bend its way.
        const Vec2 bend = result - direction;
        const float length = glm::length(bend);
        if (length > _settings.videoKeepOff) result = direction + bend * (_settings.videoKeepOff / length);
    }
    return unitOr(result, direction);
}

bool HerdingBot::gatherScene() {
    GameManager* game = registered<GameManager>();
    if (!game || !game->IsGameInProgress()) return false;
    LevelManager* level = registered<LevelManager>();
    _videoMode = level && level->CpiVideo;
    _player = level && level->Player ? level->Player.get() : _scene.findObjectOfType<Player>();
    if (!_player || !_player->node().activeInHierarchy() || !_player->_canMove) return false;
    _dog = ground(_player->node().worldPosition());

    _pens.clear();
    _flocks.clear();
    if (level) {
        for (Finish* pen : level->Finishes())
            if (pen && pen->node().activeInHierarchy()) _pens.push_back(pen);
        for (Flock* flock : level->Flocks)
            if (flock && flock->node().activeInHierarchy()) _flocks.push_back(flock);
    } else {
        _scene.findObjectsOfType(_pens);
        _scene.findObjectsOfType(_flocks);
    }
    _surface = level && level->NavigationSurface ? level->NavigationSurface.get()
                                                 : _scene.service<Navigation>().surface();
    gatherWolves();
    return true;
}

void HerdingBot::gatherWolves() {
    _wolves.clear();
    _prowlers.clear();
    _wolfRadius = 0;
    for (const Flock* flock : _flocks) {
        if (flock->FlockAgentType != FlockAgentType::Other) continue;
        for (const FlockAgent* wolf : flock->AgentList) {
            if (!wolf || !wolf->node().activeInHierarchy()) continue;
            _wolves.push_back(ground(wolf->node().worldPosition()));
            if (!flock->IsStatic) _prowlers.push_back(wolf);
            _wolfRadius = std::max(_wolfRadius, agentRadius(*wolf, _settings.fallbackSheepRadius));
        }
    }
}

// Wolves stand still until the dog touches them, so the danger is a sheep wandering into one.
// The dog comes round the sheep to its wolf side; touching the wolf on the way is fine, as the
// wolf then runs from the dog and so from the sheep too.
std::optional<Vec2> HerdingBot::guardPoint() {
    if (_wolves.empty()) return std::nullopt;
    const FlockAgent* nearest = nullptr;
    Vec2 sheepAt{0, 0};
    Vec2 wolfAt{0, 0};
    float nearestDistance = 0;
    for (const Flock* flock : _flocks) {
        if (flock->FlockAgentType != FlockAgentType::Sheep) continue;
        for (const FlockAgent* sheep : flock->AgentList) {
            if (!sheep || !sheep->node().activeInHierarchy()) continue;
            const Vec2 at = ground(sheep->node().worldPosition());
            for (const Vec2& wolf : _wolves) {
                const float distance = glm::length(at - wolf);
                const float limit = sheep == _guarded ? _settings.guardRelease : _settings.guardDistance;
                if (distance >= limit || (nearest && distance >= nearestDistance)) continue;
                nearest = sheep;
                nearestDistance = distance;
                sheepAt = at;
                wolfAt = wolf;
            }
        }
    }
    _guarded = nearest;
    if (!nearest) return std::nullopt;
    _discs.push_back(Disc{sheepAt, touchDistance() + _settings.clearance, kPushedKey});
    for (size_t i = 0; i < _wolves.size(); ++i)
        _discs.push_back(Disc{_wolves[i], _dogRadius + _wolfRadius, kFirstWolfKey + static_cast<int>(i)});
    const Vec2 away = sheepAt + unitOr(sheepAt - wolfAt, Vec2(0, -1)) * _settings.guardRelease;
    return behind(sheepAt, away, _settings.pushDepth * touchDistance());
}

// A stalking wolf comes back after each push, so the dog keeps at it until the wolf is well
// away. It stands on the sheep's side of the wolf: the touched wolf runs from the dog, and so
// away from the sheep.
std::optional<Vec2> HerdingBot::chasePoint() {
    const double now = _scene.clock().time;
    if (now < _chaseRestUntil) return std::nullopt;
    const FlockAgent* chased = nullptr;
    Vec2 wolfAt{0, 0};
    Vec2 sheepAt{0, 0};
    bool byPen = false;
    float nearestDistance = 0;
    for (const FlockAgent* wolf : _prowlers) {
        const Vec2 at = ground(wolf->node().worldPosition());
        const float limit = wolf == _chased ? _settings.chaseRelease : _settings.chaseDistance;
        // A wolf waiting by the pen would meet every sheep driven in: it is cleared away first,
        // as if a sheep stood in the pen.
        const float fromPen = glm::length(_pen.centre - at);
        if (fromPen < limit && (!chased || fromPen < nearestDistance)) {
            chased = wolf;
            nearestDistance = fromPen;
            wolfAt = at;
            sheepAt = _pen.centre;
            byPen = true;
        }
        for (const Flock* flock : _flocks) {
            if (flock->FlockAgentType != FlockAgentType::Sheep) continue;
            for (const FlockAgent* sheep : flock->AgentList) {
                if (!sheep || !sheep->node().activeInHierarchy()) continue;
                const Vec2 s = ground(sheep->node().worldPosition());
                const float distance = glm::length(s - at);
                if (distance >= limit || (chased && distance >= nearestDistance)) continue;
                chased = wolf;
                nearestDistance = distance;
                wolfAt = at;
                sheepAt = s;
                byPen = false;
            }
        }
    }
    if (chased != _chased) _chaseFrom = now;
    _chased = chased;
    if (!chased) return std::nullopt;
    if (now - _chaseFrom > _settings.chasePatience) {
        _chaseRestUntil = now + _settings.chaseRest;
        _chased = nullptr;
        return std::nullopt;
    }
    // Away from the pen too: a wolf waiting before the pen, pushed straight from the sheep,
    // would be pushed into the way the sheep must go.
    // A wolf by the pen leaves through the mouth and to its side, as walls close the rest.
    const Vec2 across(-_pen.out.y, _pen.out.x);
    const float side = glm::dot(wolfAt - _pen.centre, across) < 0 ? -1.0f : 1.0f;
    const Vec2 off = byPen ? _pen.out + across * side
                           : unitOr(wolfAt - sheepAt, Vec2(0, 1)) + unitOr(wolfAt - _pen.centre, Vec2(1, 0));
    const Vec2 away = wolfAt + unitOr(off, Vec2(1, 0)) * _settings.chaseRelease;
    return behind(wolfAt, away, _settings.pushDepth * (_dogRadius + _wolfRadius));
}

Finish* HerdingBot::choosePen() {
    if (_targetPen && std::find(_pens.begin(), _pens.end(), _targetPen) != _pens.end() &&
        !leftAsFull(*_targetPen)) {
        gatherSheep(*_targetPen);
        if (!_sheep.empty()) return _targetPen;
    }
    Finish* best = nullptr;
    bool bestNeedsSheep = false;
    float bestDistance = 0;
    for (Finish* pen : _pens) {
        if (leftAsFull(*pen)) continue;
        gatherSheep(*pen);
        if (_sheep.empty()) continue;
        const bool needsSheep = pen->CurrentAgent < pen->MinRequiredAgent;
        const float distance = glm::length(_centre - _dog);
        const bool better = !best || (needsSheep && !bestNeedsSheep) ||
                            (needsSheep == bestNeedsSheep && distance < bestDistance);
        if (!better) continue;
        best = pen;
        bestNeedsSheep = needsSheep;
        bestDistance = distance;
    }
    if (best) gatherSheep(*best);
    return best;
}

// In the video mode the gates make far more sheep than the pens want: once a pen is full, the
// sheep of its colour left over are left alone while another pen still needs sheep.
bool HerdingBot::leftAsFull(const Finish& pen) const {
    if (!_videoMode || pen.CurrentAgent < pen.MinRequiredAgent) return false;
    for (const Finish* other : _pens)
        if (other->CurrentAgent < other->MinRequiredAgent) return true;
    return false;
}

void HerdingBot::gatherSheep(const Finish& pen) {
    _sheepAgents.clear();
    _sheep.clear();
    for (const Flock* flock : _flocks) {
        if (flock->FlockAgentType != FlockAgentType::Sheep) continue;
        for (const FlockAgent* sheep : flock->AgentList) {
            if (!sheep || !sheep->node().activeInHierarchy()) continue;
            if (!approxEqual(sheep->FlockAgentColor, pen.FlockAgentColor)) continue;
            _sheepAgents.push_back(sheep);
            _sheep.push_back(ground(sheep->node().worldPosition()));
        }
    }
    _centre = Vec2(0, 0);
    if (_sheep.empty()) return;
    for (const Vec2& s : _sheep) _centre += s;
    _centre /= static_cast<float>(_sheep.size());
}

// The dog's touch reaches far, and a sheep of another colour that it brushes on its way runs
// off, away from where it waited, often before its own pen. So the dog goes round the flocks
// that hold none of the colour being herded; a flock of mixed colours it cannot help moving.
void HerdingBot::addBystanders() {
    const float reach = touchDistance() + _settings.bystanderMargin;
    const auto& colour = _targetPen->FlockAgentColor;
    for (const Flock* flock : _flocks) {
        if (flock->FlockAgentType != FlockAgentType::Sheep) continue;
        const bool mixed = std::any_of(
            flock->AgentList.begin(), flock->AgentList.end(),
            [&](const auto& sheep) { return sheep && approxEqual(sheep->FlockAgentColor, colour); });
        if (mixed) continue;
        for (const FlockAgent* sheep : flock->AgentList) {
            if (!sheep || !sheep->node().activeInHierarchy()) continue;
            _discs.push_back(Disc{ground(sheep->node().worldPosition()), reach, kBystanderKey});
        }
    }
}

void HerdingBot::measureReach() {
    _dogRadius = dogRadiusIn(_player->node());
    if (_dogRadius <= 0) _dogRadius = _settings.fallbackDogRadius;
    _sheepRadius = agentRadius(*_sheepAgents.front(), _settings.fallbackSheepRadius);
    if (_wolfRadius <= 0) _wolfRadius = _sheepRadius;
}

// The group is the biggest cluster of sheep standing within linkDistance of one another: the
// centre of all the sheep of a colour can lie in empty ground between two herds, and a herd that
// wanders off as a whole is no stray. The cluster herded last keeps a small lead, so that two
// clusters of equal size do not take turns.
void HerdingBot::findGroup() {
    const size_t n = _sheep.size();
    _cluster.assign(n, -1);
    int clusters = 0;
    for (size_t seed = 0; seed < n; ++seed) {
        if (_cluster[seed] >= 0) continue;
        _cluster[seed] = clusters;
        _queue.assign(1, seed);
        for (size_t q = 0; q < _queue.size(); ++q)
            for (size_t j = 0; j < n; ++j)
                if (_cluster[j] < 0 && glm::length(_sheep[j] - _sheep[_queue[q]]) <= _settings.linkDistance) {
                    _cluster[j] = clusters;
                    _queue.push_back(j);
                }
        ++clusters;
    }
    _clusterScore.assign(static_cast<size_t>(clusters), 0);
    for (size_t i = 0; i < n; ++i)
        _clusterScore[static_cast<size_t>(_cluster[i])] += _sheepAgents[i] == _groupAnchor ? 3 : 1;
    _group = 0;
    for (int c = 1; c < clusters; ++c)
        if (_clusterScore[static_cast<size_t>(c)] > _clusterScore[static_cast<size_t>(_group)]) _group = c;

    _groupSize = 0;
    _centre = Vec2(0, 0);
    for (size_t i = 0; i < n; ++i) {
        if (_cluster[i] != _group) continue;
        _centre += _sheep[i];
        ++_groupSize;
    }
    _centre /= static_cast<float>(_groupSize);
    _extent = 0;
    std::optional<size_t> anchor;
    for (size_t i = 0; i < n; ++i) {
        if (_cluster[i] != _group) continue;
        _extent = std::max(_extent, glm::length(_sheep[i] - _centre));
        if (!anchor || _sheepAgents[i] == _groupAnchor) anchor = i;
    }
    _groupAnchor = _sheepAgents[*anchor];
}

size_t HerdingBot::anchorIndex() const {
    for (size_t i = 0; i < _sheepAgents.size(); ++i)
        if (_sheepAgents[i] == _groupAnchor) return i;
    return 0;
}

float HerdingBot::strayRadius() const {
    const float n = static_cast<float>(_groupSize);
    return std::max(_settings.minStrayRadius, _settings.strayFactor * std::sqrt(n));
}

// The farthest sheep beyond the stray radius that lags behind the group, kept until it is back.
// A stray that the dog cannot bring back in fetchPatience seconds (it keeps slipping along a
// fence, say) is left alone for a while and the group is driven meanwhile.
std::optional<size_t> HerdingBot::pickStray() {
    const double now = _scene.clock().time;
    const float radius = strayRadius();
    for (size_t i = 0; i < _sheep.size(); ++i) {
        if (_sheepAgents[i] != _stray ||
            glm::length(_sheep[i] - _centre) <= radius * _settings.strayBackShare)
            continue;
        if (now - _strayFrom <= _settings.fetchPatience) return i;
        _leftAlone = _stray;
        _leftAloneUntil = now + _settings.leaveAlone;
    }
    _stray = nullptr;
    if (now >= _leftAloneUntil) _leftAlone = nullptr;
    std::optional<size_t> farthest;
    // A sheep nearer the pen than the group is on the group's way: it is driven in with it.
    const float groupToPen = glm::length(_centre - _pen.centre);
    for (size_t i = 0; i < _sheep.size(); ++i) {
        if (_sheepAgents[i] == _leftAlone || glm::length(_sheep[i] - _pen.centre) < groupToPen) continue;
        const float distance = glm::length(_sheep[i] - _centre);
        if (distance > radius && (!farthest || distance > glm::length(_sheep[*farthest] - _centre)))
            farthest = i;
    }
    if (!farthest) return std::nullopt;
    _stray = _sheepAgents[*farthest];
    _strayFrom = now;
    return farthest;
}

// Behind the stray on its side away from the group, going round the stray so as not to push it
// the wrong way, and round the rest of the group so as not to scatter it.
Vec2 HerdingBot::fetchPoint(size_t stray) {
    const Vec2 sheep = _sheep[stray];
    const float radius = strayRadius();
    float core = 0;
    for (const Vec2& s : _sheep)
        if (glm::length(s - _centre) <= radius) core = std::max(core, glm::length(s - _centre));
    _discs.push_back(Disc{_centre, core + touchDistance(), kGroupKey});
    // A stray that a pen parts from its group is taken to its own pen instead.
    const Vec2 goal = sheepGoal(sheep, penInTheWay(sheep, _centre) ? penGoal(sheep) : _centre);
    return pushPoint(stray, safeGoal(sheep, goal));
}

// Behind the rearmost sheep as seen from the pen, on its own way to the pen. The dog moves a
// sheep only within a short reach, so standing behind the centre of a loose group would push
// nobody; the rearmost is pushed into the others instead.
Vec2 HerdingBot::drivePoint() {
    // The whole group has to pass a hazard, not only its centre.
    bool groupThroughGate = true;
    for (size_t i = 0; i < _sheep.size(); ++i)
        if (_cluster[i] == _group && !throughGate(*_sheepAgents[i])) groupThroughGate = false;
    const Vec2 groupGoal = groupThroughGate ? penGoal(_centre) : gateGoal(_centre);
    const Vec2 away = unitOr(_centre - safeGoal(_centre, groupGoal, _extent), Vec2(0, -1));
    const auto rearness = [&](size_t i) { return glm::dot(_sheep[i] - _centre, away); };
    size_t rearmost = anchorIndex();
    for (size_t i = 0; i < _sheep.size(); ++i)
        if (_cluster[i] == _group && rearness(i) > rearness(rearmost)) rearmost = i;
    // Keep pushing the same sheep until another lags clearly behind it, or the dog would
    // dither between two.
    for (size_t i = 0; i < _sheep.size(); ++i)
        if (_sheepAgents[i] == _pushed && _cluster[i] == _group &&
            rearness(i) >= rearness(rearmost) - _settings.switchMargin)
            rearmost = i;
    _pushed = _sheepAgents[rearmost];
    const Vec2& sheep = _sheep[rearmost];
    return pushPoint(rearmost, safeGoal(sheep, sheepGoal(sheep, herdGoal(rearmost))));
}

HerdingBot::PenShape HerdingBot::shapeOf(const Finish& finish) {
    const SceneNode& pen = finish.node();
    PenShape shape;
    shape.centre = ground(pen.worldPosition());
    // The pen's back wall is along its forward axis; its mouth opens the other way.
    shape.out = unitOr(-ground(pen.forward()), Vec2(0, -1));
    if (const Collider* zone = pen.getComponent<Collider>()) {
        const Vec3 e = zone->worldBounds().extents;
        shape.halfDepth = std::fabs(shape.out.x) * e.x + std::fabs(shape.out.y) * e.z;
        shape.halfWidth = std::fabs(shape.out.y) * e.x + std::fabs(shape.out.x) * e.z;
    }
    return shape;
}

// Sheep in front of the mouth go straight in. Others are first brought before it, going round
// the pen's corner when the pen stands in their way, so that they do not end at a wall.
Vec2 HerdingBot::penGoal(const Vec2& from) const {
    const Vec2 offset = from - _pen.centre;
    const Vec2 side = leftOf(_pen.out);
    const float ahead = glm::dot(offset, _pen.out);
    const float across = glm::dot(offset, side);
    // A sheep flees straight away from the dog, so one pushed at the pen's centre goes in when
    // that straight line passes the mouth well inside its posts.
    const float inside = std::max(0.0f, _pen.halfWidth - _sheepRadius - _settings.mouthMargin);
    if (ahead >= _pen.halfDepth && std::fabs(across) * _pen.halfDepth <= inside * ahead) return _pen.centre;
    const float before = _pen.halfDepth + _settings.penApproach;
    if (ahead >= _pen.halfDepth || std::fabs(across) > _pen.halfWidth + _settings.penApproach)
        return _pen.centre + _pen.out * before;
    const float sideSign = across >= 0 ? 1.0f : -1.0f;
    return _pen.centre + side * sideSign * (_pen.halfWidth + _settings.penApproach) + _pen.out * before;
}

Vec2 HerdingBot::herdGoal(size_t i) const {
    return throughGate(*_sheepAgents[i]) ? penGoal(_sheep[i]) : gateGoal(_sheep[i]);
}

// The pens of the video mode want more sheep than the flocks bring, so every sheep that reaches
// a pen without an adding gate's clones is missed for good. A sheep on the field's side is taken
// across the gate before the pen being herded. One that has already slipped past the gates goes
// on to the pen: pushing it back would take the dog in among the pens' mouths, where it gets
// caught.
Vec2 HerdingBot::gateGoal(const Vec2& from) const {
    if (_addingGates.empty()) return penGoal(from);
    const PenShape* gate = nullptr;
    for (const PenShape& g : _addingGates)
        if (!gate || glm::length(g.centre - _pen.centre) < glm::length(gate->centre - _pen.centre)) gate = &g;
    // `out` points from the gate away from the pen, towards the field.
    const float ahead = glm::dot(from - gate->centre, gate->out);
    if (ahead < -gate->halfDepth) return penGoal(from);
    const Vec2 along = leftOf(gate->out);
    const float across = glm::dot(from - gate->centre, along);
    const float inside = std::max(0.0f, gate->halfWidth - _sheepRadius - _settings.gateMargin);
    const float lane = std::clamp(across, -inside, inside);
    const float beyond = gate->halfDepth + _settings.gateApproach;
    // Far to the side of the gate a sheep is first brought before it, or it would pass its post.
    if (std::fabs(across) > inside) return gate->centre + along * lane + gate->out * beyond;
    return gate->centre + along * lane - gate->out * beyond;
}

void HerdingBot::noteGateCrossings() {
    _addingGates.clear();
    if (!_videoMode) return;
    for (const Multiplier* gate : _gates) {
        if (!gate->Positive || !gate->node().activeInHierarchy()) continue;
        const auto* volume = gate->getComponent<BoxCollider>();
        if (!volume) continue;
        PenShape shape;
        shape.centre = ground(gate->node().worldPosition());
        shape.halfWidth = volume->size.x * 0.5f;
        shape.halfDepth = volume->size.z * 0.5f;
        // The gates stand in a row before the pens' mouths: their field side is the pens' out.
        shape.out = _pen.out;
        _addingGates.push_back(shape);
    }
    for (const Flock* flock : _flocks) {
        if (flock->FlockAgentType != FlockAgentType::Sheep) continue;
        for (const FlockAgent* sheep : flock->AgentList) {
            if (!sheep || sheep->IsClone || throughGate(*sheep)) continue;
            const Vec2 at = ground(sheep->node().worldPosition());
            for (const PenShape& gate : _addingGates) {
                const Vec2 offset = at - gate.centre;
                if (std::fabs(glm::dot(offset, leftOf(gate.out))) > gate.halfWidth ||
                    std::fabs(glm::dot(offset, gate.out)) > gate.halfDepth + _sheepRadius)
                    continue;
                _crossed.push_back(sheep);
                break;
            }
        }
    }
}

bool HerdingBot::throughGate(const FlockAgent& sheep) const {
    if (_addingGates.empty() || sheep.IsClone) return true;
    return std::find(_crossed.begin(), _crossed.end(), &sheep) != _crossed.end();
}

// Where to stand to push sheep i towards `towards`. How near the dog must be depends on the
// flock's tuning, which a player cannot read: a sheep whose flock pulls it towards its
// neighbours (the dog among them) as hard as it flees may stand still or wander while the dog
// waits behind it. So a push that makes no headway closes the distance for the rest of the game.
Vec2 HerdingBot::pushPoint(size_t i, const Vec2& towards) {
    const Vec2& sheep = _sheep[i];
    _pushIndex = i;
    _pushTowards = towards;
    // Touched from the wrong side a sheep bolts the wrong way: go round it to its back.
    _discs.push_back(
        Disc{sheep, touchDistance() + _settings.clearance, kPushedKey, unitOr(towards - sheep, Vec2(0, 0))});
    const float left = glm::length(towards - sheep);
    if (_sheepAgents[i] != _stallSheep || left < _stallBest - _settings.stallMove) {
        _stallSheep = _sheepAgents[i];
        _stallBest = left;
        _stillSteps = 0;
    } else if (glm::length(sheep - _dog) <= 1.5f * touchDistance() && ++_stillSteps > _settings.stallSteps) {
        _stillSteps = 0;
        if (_depthShare > _settings.minPushDepth) {
            _depthShare = std::max(_settings.minPushDepth, _depthShare * _settings.closeInShare);
        } else {
            _wiggleSign = -_wiggleSign;
            _wiggleUntil = _scene.clock().time + _settings.wiggleSeconds;
        }
    }
    Vec2 aim = towards;
    if (_scene.clock().time < _wiggleUntil)
        aim = sheep + turned(towards - sheep, _wiggleSign * _settings.wiggleDegrees * kDegree);
    return behind(sheep, aim, _depthShare * touchDistance());
}

Vec2 HerdingBot::safeGoal(const Vec2& from, const Vec2& goal, float width) const {
    const Vec2 way = unitOr(goal - from, Vec2(0, 1));
    const Vec2 side = leftOf(way);
    float nearestAlong = 2;
    Vec2 result = goal;
    for (const Hazard& hazard : _hazards) {
        float along = 0;
        const float distance = distanceToSegment(hazard.centre, from, goal, along);
        // One behind the start is left behind; one beyond the goal cannot be helped.
        const float clearance = hazard.clearance + width;
        if (distance >= clearance || along <= 0 || along >= 1 || along >= nearestAlong) continue;
        nearestAlong = along;
        // Pass it on the side the way already leans to, or the other when that is fenced.
        const float lean = glm::dot(hazard.centre - from, side) > 0 ? -1.0f : 1.0f;
        const Vec2 detour = hazard.centre + side * lean * clearance * 1.25f;
        result = walkable(detour) ? detour : hazard.centre - side * lean * clearance * 1.25f;
    }
    return result;
}

bool HerdingBot::penInTheWay(const Vec2& from, const Vec2& to) const {
    for (const Hazard& pen : _penHazards) {
        float along = 0;
        if (distanceToSegment(pen.centre, from, to, along) < pen.clearance && along > 0 && along < 1)
            return true;
    }
    return false;
}

// What the sheep's way must keep clear of: wolves, and the pens of other colours, whose walls
// would stop the sheep and whose zones would turn them back.
void HerdingBot::gatherHazards() {
    _hazards.clear();
    _penHazards.clear();
    _otherPens.clear();
    for (const Vec2& wolf : _wolves) _hazards.push_back(Hazard{wolf, _settings.wolfClearance});
    // Adding gates need nothing: a flock driven across one comes out bigger. Removing gates are
    // gone round like a wolf.
    const LevelManager* level = registered<LevelManager>();
    const LevelData* record = level ? level->CurrentLevelData : nullptr;
    if (record != _gatesOf) {
        _gatesOf = record;
        _gates.clear();
        _crossed.clear();
        std::vector<Multiplier*> found;
        _scene.findObjectsOfType(found);
        _gates.assign(found.begin(), found.end());
    }
    for (const Multiplier* gate : _gates) {
        if (gate->Positive || !gate->node().activeInHierarchy()) continue;
        const auto* volume = gate->getComponent<BoxCollider>();
        const float half = volume ? std::max(volume->size.x, volume->size.z) * 0.5f : 0.0f;
        _hazards.push_back(Hazard{ground(gate->node().worldPosition()),
                                  half + _sheepRadius + _settings.removingGateClearance});
    }
    for (const Finish* pen : _pens) {
        const PenShape shape = shapeOf(*pen);
        const float radius = std::sqrt(shape.halfWidth * shape.halfWidth + shape.halfDepth * shape.halfDepth);
        const Hazard hazard{shape.centre, radius + _sheepRadius};
        _penHazards.push_back(hazard);
        if (pen == _targetPen) continue;
        _hazards.push_back(hazard);
        _otherPens.push_back(shape);
    }
}

// A sheep caught in a pen of another colour can only leave it by its mouth.
Vec2 HerdingBot::sheepGoal(const Vec2& sheep, const Vec2& goal) const {
    for (const PenShape& pen : _otherPens) {
        const Vec2 offset = sheep - pen.centre;
        if (std::fabs(glm::dot(offset, pen.out)) > pen.halfDepth + _sheepRadius) continue;
        if (std::fabs(glm::dot(offset, leftOf(pen.out))) > pen.halfWidth + _sheepRadius) continue;
        return pen.centre + pen.out * (pen.halfDepth + _settings.penApproach);
    }
    return goal;
}

Vec2 HerdingBot::behind(const Vec2& sheep, const Vec2& towards, float distance) const {
    const Vec2 away = unitOr(sheep - towards, Vec2(0, -1));
    // Against a fence the point behind cannot be stood on: push along the fence instead.
    for (const float degrees : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f}) {
        const Vec2 point = sheep + turned(away, degrees * kDegree) * distance;
        if (walkable(point)) return point;
    }
    return sheep + away * distance;
}

Vec2 HerdingBot::awayFromWolves(const Vec2& point) const {
    const float keep = _dogRadius + _wolfRadius + _settings.clearance;
    Vec2 result = point;
    for (const Vec2& wolf : _wolves) {
        const Vec2 offset = result - wolf;
        if (glm::length(offset) < keep)
            result = wolf + unitOr(offset, unitOr(_dog - wolf, Vec2(0, -1))) * keep;
    }
    return result;
}

// Straight to the target unless the way runs into a disc first; then round the nearest one. A
// way that starts inside a disc and leads out of it is clear: the dog is already leaving.
Vec2 HerdingBot::route(const Vec2& target, const std::vector<Disc>& discs) {
    const Disc* first = nullptr;
    float firstAlong = 2;
    for (const Disc& disc : discs) {
        // From the sheep's back, touching it on the way only pushes it on: going round would
        // leave a sheep pinned in a corner where it stands.
        if (glm::dot(unitOr(_dog - disc.centre, Vec2(0, 0)), disc.pushedTowards) < -_settings.backSide)
            continue;
        // The target may lie inside the disc (the push point behind a stray does): the last
        // stretch into it must stay open, or the dog would circle for ever.
        const float open = std::min(disc.radius, 0.9f * glm::length(target - disc.centre));
        float along = 0;
        const float distance = distanceToSegment(disc.centre, _dog, target, along);
        if (distance >= open || along <= 0 || along >= firstAlong) continue;
        first = &disc;
        firstAlong = along;
    }
    if (!first) {
        _sense = 0;
        _roundSteps = 0;
        _roundFrom = _dog;
        return target - _dog;
    }
    return goRound(target, *first);
}

// One way round is kept for all the discs met until the way is clear: the discs overlap (the
// pushed sheep stands in its group), and going round each its own shorter way can send the dog
// back and forth between two of them.
Vec2 HerdingBot::goRound(const Vec2& target, const Disc& disc) {
    if (_sense == 0) {
        _sense = chooseSense(target, disc);
    } else if (disc.key != _senseKey && !arcWalkable(disc, _sense, sweepTowards(target, disc, _sense)) &&
               arcWalkable(disc, -_sense, sweepTowards(target, disc, -_sense))) {
        // The way kept from an earlier disc may run into a fence round this one: checked once,
        // as the dog meets it, so that it does not turn back and forth on its way round.
        _sense = -_sense;
    }
    _senseKey = disc.key;
    const Vec2 way = wayRound(disc, _sense, target);
    // The video mode's big herds stand near the fences, where the way round can lead the dog
    // where it cannot go: it would stay pinned there. Elsewhere a way round can still stall: the
    // circle round a herd by a fence passes where sheep stand but the dog may not, or two discs
    // met in turn send the dog back and forth. A dog that has got nowhere for a while turns.
    // The other way is taken if it is open.
    if (++_roundSteps >= _settings.stallRoundSteps) {
        const bool stalled = glm::length(_dog - _roundFrom) < _settings.stallRoundMove;
        _roundSteps = 0;
        _roundFrom = _dog;
        if (stalled) return turnRound(disc, target, way);
    }
    if (!_videoMode || withinDogBounds(_dog + unitOr(way, Vec2(0, 0)))) return way;
    return turnRound(disc, target, way);
}

Vec2 HerdingBot::turnRound(const Disc& disc, const Vec2& target, const Vec2& way) {
    const Vec2 other = wayRound(disc, -_sense, target);
    if (!withinDogBounds(_dog + unitOr(other, Vec2(0, 0)))) return way;
    _sense = -_sense;
    return other;
}

Vec2 HerdingBot::wayRound(const Disc& disc, int way, const Vec2& target) const {
    const float sense = static_cast<float>(way);
    const Vec2 offset = _dog - disc.centre;
    const float distance = glm::length(offset);
    const Vec2 radial = unitOr(offset, leftOf(unitOr(target - disc.centre, Vec2(0, 1))));
    if (distance > disc.radius * 1.02f) {
        // Head for the tangent point on the chosen side; the circle takes over from there.
        const float tangentAngle = dmath::acos(std::clamp(disc.radius / distance, -1.0f, 1.0f));
        return disc.centre + turned(radial, sense * tangentAngle) * disc.radius * 1.02f - _dog;
    }
    // On or inside the circle: along it, and out to it when inside.
    const float outward = std::clamp((disc.radius - distance) / disc.radius * 4.0f, 0.0f, 2.0f);
    return leftOf(radial) * sense + radial * outward;
}

float HerdingBot::sweepTowards(const Vec2& target, const Disc& disc, int sense) const {
    const float sweep = angleBetween(_dog - disc.centre, target - disc.centre);
    const float shortWay = std::fabs(sweep);
    return sense == (sweep >= 0 ? 1 : -1) ? shortWay : 2.0f * kPi - shortWay;
}

int HerdingBot::chooseSense(const Vec2& target, const Disc& disc) const {
    const Vec2 offset = _dog - disc.centre;
    const float sweep = angleBetween(offset, target - disc.centre);
    int sense = sweep >= 0 ? 1 : -1;
    // Nearly opposite: either way is as short, so pass on the side of the nearest wolf and keep
    // the dog between it and the sheep.
    if (std::fabs(sweep) > 150.0f * kDegree && !_wolves.empty()) {
        const Vec2* nearest = &_wolves.front();
        for (const Vec2& wolf : _wolves)
            if (glm::length(wolf - disc.centre) < glm::length(*nearest - disc.centre)) nearest = &wolf;
        sense = angleBetween(offset, *nearest - disc.centre) >= 0 ? 1 : -1;
    }
    // A fence across the way round: go the other way when that one is open.
    if (!arcWalkable(disc, sense, sweepTowards(target, disc, sense)) &&
        arcWalkable(disc, -sense, sweepTowards(target, disc, -sense)))
        sense = -sense;
    return sense;
}

bool HerdingBot::arcWalkable(const Disc& disc, int sense, float sweep) const {
    const Vec2 radial = unitOr(_dog - disc.centre, Vec2(0, -1));
    for (float angle = 15.0f * kDegree; angle < sweep; angle += 15.0f * kDegree)
        if (!walkable(disc.centre + turned(radial, static_cast<float>(sense) * angle) * disc.radius))
            return false;
    return true;
}

// The dog stops short of the fences, where sheep can still stand.
bool HerdingBot::withinDogBounds(const Vec2& point) const {
    return _player->WithinBoundary(point.x, point.y);
}

Vec2 HerdingBot::standable(const Vec2& point) const {
    if (walkable(point)) return point;
    return _surface->grid().nearestWalkable(point).value_or(point);
}

bool HerdingBot::walkable(const Vec2& point) const {
    if (!_surface || _surface->grid().walkableCellCount() == 0) return true;
    return _surface->grid().isWalkable(point);
}

void HerdingBot::press(const Vec2& direction) {
    if (!_finger.hold(screenSize() * _settings.pressPoint)) return;
    const Vec2 screen = screenSize();
    const float reach = _settings.dragRadius > 0 ? _settings.dragRadius : 0.1f * std::min(screen.x, screen.y);
    // Ground x is screen right, ground z is screen up.
    _finger.dragBy(direction * reach);
}

void HerdingBot::release() {
    _finger.lift();
}

Vec2 HerdingBot::screenSize() const {
    const Camera& camera = _scene.service<VirtualCameraRig>().camera();
    return Vec2(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight()));
}
