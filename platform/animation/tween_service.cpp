/*
 * Runs all tweens from one pool of records. The public makers go through add(), which fills a
 * slot; onAfterRoutines() then visits the slots once per frame, reads the start value on the first
 * visit, lets advance() write the new value to the node and passes finished tweens to complete().
 * A serial of 0 marks a free slot, and a new serial on each reuse makes old handles fail in
 * find(). Adding a tween can reallocate _records, so no pointer or reference to a record may be
 * kept across it.
 */
#include "platform/animation/tween_service.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace {
// Frame times are floats summed into a double: 50 frames of 0.02f must end a 1 s tween in the
// 50th frame although they add up to a hair less than 1.
constexpr double kTimeSlack = 1e-6;

// A quaternion and its negative are the same rotation, so flipping b when the dot product is
// negative picks the shorter arc: a target 270 degrees away is reached by turning 90 degrees the
// other way.
Quat shortestSlerp(const Quat& a, const Quat& b, float t) {
    // Not clamped: an overshooting ease turns a little past the target and back.
    const Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(slerp(a, bb, t));
}
}  // namespace

TweenService::TweenService(Scene& scene) : _scene(scene) {
    // Serial 0 stands for no tween; its flag fills index 0 so that the flag of serial n sits at
    // index n.
    _completed.push_back(false);
}

TweenService::~TweenService() = default;

Tween TweenService::moveWorld(SceneNode& node, const Vec3& to, float duration) {
    return add(node, Property::WorldPosition, 0, to, identityQuat(), duration);
}

Tween TweenService::moveLocal(SceneNode& node, const Vec3& to, float duration) {
    return add(node, Property::LocalPosition, 0, to, identityQuat(), duration);
}

Tween TweenService::moveWorldAxis(SceneNode& node, Axis axis, float to, float duration) {
    // The target goes in x whichever axis is meant; readStart() and set() follow the same layout
    // and use r.axis to pick the node's coordinate.
    return add(node, Property::WorldAxis, static_cast<int>(axis), Vec3(to, 0, 0), identityQuat(), duration);
}

Tween TweenService::moveLocalAxis(SceneNode& node, Axis axis, float to, float duration) {
    return add(node, Property::LocalAxis, static_cast<int>(axis), Vec3(to, 0, 0), identityQuat(), duration);
}

Tween TweenService::rotateWorld(SceneNode& node, const Vec3& eulerDegrees, float duration) {
    return add(node, Property::WorldRotation, 0, Vec3(0), quatFromEuler(eulerDegrees), duration);
}

Tween TweenService::rotateLocal(SceneNode& node, const Vec3& eulerDegrees, float duration) {
    return add(node, Property::LocalRotation, 0, Vec3(0), quatFromEuler(eulerDegrees), duration);
}

Tween TweenService::scaleLocal(SceneNode& node, const Vec3& to, float duration) {
    return add(node, Property::LocalScale, 0, to, identityQuat(), duration);
}

Tween TweenService::scaleLocal(SceneNode& node, float uniform, float duration) {
    return scaleLocal(node, Vec3(uniform), duration);
}

Tween TweenService::scaleLocalAxis(SceneNode& node, Axis axis, float to, float duration) {
    return add(node, Property::LocalScaleAxis, static_cast<int>(axis), Vec3(to, 0, 0), identityQuat(),
               duration);
}

Tween TweenService::add(SceneNode& node, Property property, int axis, const Vec3& to, const Quat& toRotation,
                        float duration) {
    // Negated so that NaN is caught too. With a duration of 0, advance() finishes on the first
    // update and never divides by it.
    if (!(duration >= 0.0f)) {
        Log::error("Tween of \"" + node.name() + "\" has a negative duration (" + std::to_string(duration) +
                   "); it jumps to its end");
        duration = 0.0f;
    }
    uint32_t slot;
    if (_freeSlots.empty()) {
        slot = static_cast<uint32_t>(_records.size());
        _records.emplace_back();
    } else {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    }
    Record& r = _records[slot];
    // A reused slot still holds the old tween's elapsed time, loop count and started flag, so
    // everything is reset first.
    r = Record{};
    r.serial = _nextSerial++;
    // onAfterRoutines() raises _pass before its loop, so this equals the running pass only for a
    // tween made inside that loop, which is then skipped until the next frame.
    r.bornPass = _pass;
    r.node = &node;
    r.property = property;
    r.axis = axis;
    r.to = to;
    r.toRotation = toRotation;
    r.duration = duration;
    // Exactly one flag per serial handed out, or the index in wasCompleted() would drift.
    _completed.push_back(false);
    ++_activeCount;
    return Tween(this, slot, r.serial);
}

// The check for serial 0 matters because free slots carry 0 as well: a default handle would
// otherwise match a free slot 0.
TweenService::Record* TweenService::find(uint32_t slot, uint64_t serial) {
    if (serial == 0 || slot >= _records.size() || _records[slot].serial != serial) return nullptr;
    return &_records[slot];
}

const TweenService::Record* TweenService::find(uint32_t slot, uint64_t serial) const {
    if (serial == 0 || slot >= _records.size() || _records[slot].serial != serial) return nullptr;
    return &_records[slot];
}

bool TweenService::wasCompleted(uint64_t serial) const {
    return serial < _completed.size() && _completed[serial];
}

// Fills either from or fromRotation, depending on the property; the other keeps its default.
void TweenService::readStart(Record& r) const {
    const SceneNode& n = *r.node;
    switch (r.property) {
        case Property::WorldPosition:
            r.from = n.worldPosition();
            break;
        case Property::LocalPosition:
            r.from = n.localPosition();
            break;
        case Property::WorldAxis:
            r.from = Vec3(n.worldPosition()[r.axis], 0, 0);
            break;
        case Property::LocalAxis:
            r.from = Vec3(n.localPosition()[r.axis], 0, 0);
            break;
        case Property::WorldRotation:
            r.fromRotation = n.worldRotation();
            break;
        case Property::LocalRotation:
            r.fromRotation = n.localRotation();
            break;
        case Property::LocalScale:
            r.from = n.localScale();
            break;
        case Property::LocalScaleAxis:
            r.from = Vec3(n.localScale()[r.axis], 0, 0);
            break;
    }
}

// Uses v or q according to the property and ignores the other. The axis cases read the node's
// current vector first, so changes made to the other two coordinates since the last frame survive.
void TweenService::set(Record& r, const Vec3& v, const Quat& q) const {
    SceneNode& n = *r.node;
    switch (r.property) {
        case Property::WorldPosition:
            n.setWorldPosition(v);
            return;
        case Property::LocalPosition:
            n.setLocalPosition(v);
            return;
        case Property::WorldAxis: {
            Vec3 p = n.worldPosition();
            p[r.axis] = v.x;
            n.setWorldPosition(p);
            return;
        }
        case Property::LocalAxis: {
            Vec3 p = n.localPosition();
            p[r.axis] = v.x;
            n.setLocalPosition(p);
            return;
        }
        case Property::WorldRotation:
            n.setWorldRotation(q);
            return;
        case Property::LocalRotation:
            n.setLocalRotation(q);
            return;
        case Property::LocalScale:
            n.setLocalScale(v);
            return;
        case Property::LocalScaleAxis: {
            Vec3 s = n.localScale();
            s[r.axis] = v.x;
            n.setLocalScale(s);
            return;
        }
    }
}

// f can lie outside 0 to 1 with the Back eases, so the value is extrapolated, not clamped. The
// slerp is computed only for rotations.
void TweenService::apply(Record& r, float f) const {
    const bool rotation = r.property == Property::WorldRotation || r.property == Property::LocalRotation;
    set(r, r.from + (r.to - r.from) * f,
        rotation ? shortestSlerp(r.fromRotation, r.toRotation, f) : r.toRotation);
}

void TweenService::applyEnd(Record& r, bool atStart) const {
    // The exact end value, not from + (to - from) * 1, which can miss it by a rounding step.
    if (atStart) {
        set(r, r.from, r.fromRotation);
        return;
    }
    set(r, r.to, r.toRotation);
}

bool TweenService::advance(Record& r, double dt) const {
    const bool yoyo = r.loopType == LoopType::Yoyo;
    if (r.duration <= 0.0f) {
        // Loops of no length: the end of the last play (an endless loop counts as one play).
        const int plays = r.loops < 0 ? 1 : std::max(1, r.loops);
        applyEnd(r, yoyo && plays % 2 == 0);
        return true;
    }
    r.elapsed += dt;
    if (r.elapsed + kTimeSlack >= r.duration) {
        // Counts how many loops this step finished, since a long frame can cover several. With a
        // duration of 1, going from 0.9 by 2.3 gives 3.2: three loops are added and 0.2 carries
        // over into the next.
        const double wrapped = std::floor((r.elapsed + kTimeSlack) / r.duration);
        r.loopsDone += static_cast<int64_t>(wrapped);
        // The slack can count a loop a hair early, which would leave a tiny negative remainder.
        r.elapsed = std::max(0.0, r.elapsed - wrapped * r.duration);
        const int64_t plays = std::max(1, r.loops);
        if (r.loops >= 0 && r.loopsDone >= plays) {
            // An even number of Yoyo plays ends back at the start value: two plays go there and
            // back.
            applyEnd(r, yoyo && plays % 2 == 0);
            return true;
        }
    }
    const bool backwards = yoyo && r.loopsDone % 2 == 1;
    float t = static_cast<float>(r.elapsed / r.duration);
    // Time is reversed before easing, so the way back retraces the same curve: a quarter into it,
    // the ease is evaluated at 0.75.
    if (backwards) t = 1.0f - t;
    apply(r, evaluateEase(r.ease, t));
    return false;
}

// Shared by kills and completions. Clearing the serial invalidates all handles at once, and
// clearing the callback frees what it captured. It leaves _completed alone, so a killed tween
// never reports completion.
void TweenService::release(uint32_t slot) {
    Record& r = _records[slot];
    r.serial = 0;
    r.node = nullptr;
    r.link = nullptr;
    r.onComplete = nullptr;
    _freeSlots.push_back(slot);
    --_activeCount;
}

void TweenService::complete(uint32_t slot) {
    Record& r = _records[slot];
    // Must come before release(), which clears the serial used as the index.
    _completed[r.serial] = true;
    std::function<void()> callback = std::move(r.onComplete);
    release(slot);
    // The callback may add tweens and so move _records: nothing of the record is used after it.
    if (callback) callback();
}

void TweenService::onAfterRoutines() {
    if (_activeCount == 0) return;
    ++_pass;
    const double dt = _scene.clock().frameDeltaTime;
    // Goes by index and rereads the size, because a completion callback may add records or release
    // others while the loop runs.
    for (uint32_t i = 0; i < _records.size(); ++i) {
        Record& r = _records[i];
        if (r.serial == 0 || r.bornPass == _pass) continue;
        if (!r.started) {
            readStart(r);
            r.started = true;
        }
        // r may dangle after complete(), so nothing may use it past this point.
        if (advance(r, dt)) complete(i);
    }
}

// Looks only at the animated node; tweens merely linked to it go on.
void TweenService::killTweensOf(const SceneNode& node) {
    if (_activeCount == 0) return;
    for (uint32_t i = 0; i < _records.size(); ++i)
        if (_records[i].serial != 0 && _records[i].node == &node) release(i);
}

void TweenService::onNodeDestroyed(SceneNode& node) {
    if (_activeCount == 0) return;
    // Releasing only marks the slot free and never erases a record, so the indices stay valid
    // during the loop.
    for (uint32_t i = 0; i < _records.size(); ++i) {
        const Record& r = _records[i];
        if (r.serial != 0 && (r.node == &node || r.link == &node)) release(i);
    }
}
