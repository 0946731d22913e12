#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/animation/ease.h"
#include "platform/animation/tween.h"
#include "platform/core/scene_service.h"
#include "platform/math/math_types.h"

class Scene;
class SceneNode;

// Animates node transforms over game time. Obtain it with scene.service<TweenService>().
//
// A tween reads its start value when it first updates, not when it is made, so a placement made
// after the tween in the same frame is where it starts from. Tweens advance by the frame time
// once per frame, after routines and delayed calls; the first update already advances by the
// whole frame. A tween made while the tweens update (in a completion callback) first updates in
// the next frame. A tween of duration 0 jumps to its end on its first update.
//
// Tweens keep running while their node is inactive, and die silently (no callback) when their
// node, or a node they are linked to, is destroyed. Several tweens on the same value all run;
// the one updated last wins.
//
// Rotations go from the start rotation to the one of the target Euler angles (degrees, applied
// z, x, then y) the shortest way. Eases that overshoot (Back) overshoot rotations too.
class TweenService : public SceneService {
public:
    explicit TweenService(Scene& scene);
    ~TweenService() override;
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    Tween moveWorld(SceneNode& node, const Vec3& to, float duration);
    Tween moveLocal(SceneNode& node, const Vec3& to, float duration);
    // One coordinate only: the other two stay free for anything else that moves the node.
    Tween moveWorldAxis(SceneNode& node, Axis axis, float to, float duration);
    Tween moveLocalAxis(SceneNode& node, Axis axis, float to, float duration);
    Tween rotateWorld(SceneNode& node, const Vec3& eulerDegrees, float duration);
    Tween rotateLocal(SceneNode& node, const Vec3& eulerDegrees, float duration);
    Tween scaleLocal(SceneNode& node, const Vec3& to, float duration);
    Tween scaleLocal(SceneNode& node, float uniform, float duration);
    Tween scaleLocalAxis(SceneNode& node, Axis axis, float to, float duration);

    // Kills, without callbacks, every tween of the node (not of its children).
    void killTweensOf(const SceneNode& node);
    size_t activeCount() const { return _activeCount; }

    void onAfterRoutines() override;
    void onNodeDestroyed(SceneNode& node) override;

private:
    friend class Tween;

    enum class Property {
        WorldPosition,
        LocalPosition,
        WorldAxis,
        LocalAxis,
        WorldRotation,
        LocalRotation,
        LocalScale,
        LocalScaleAxis
    };

    struct Record {
        uint64_t serial = 0;  // 0: the slot is free
        uint64_t bornPass = 0;
        SceneNode* node = nullptr;
        const SceneNode* link = nullptr;
        Property property = Property::WorldPosition;
        int axis = 0;
        Vec3 from{0, 0, 0};  // axis tweens keep their value in x
        Vec3 to{0, 0, 0};
        Quat fromRotation{1, 0, 0, 0};
        Quat toRotation{1, 0, 0, 0};
        double elapsed = 0;  // within the current loop
        int64_t loopsDone = 0;
        float duration = 0;
        int loops = 1;  // negative: endless
        LoopType loopType = LoopType::Restart;
        Ease ease = kDefaultEase;
        bool started = false;
        std::function<void()> onComplete;
    };

    Tween add(SceneNode& node, Property property, int axis, const Vec3& to, const Quat& toRotation,
              float duration);
    Record* find(uint32_t slot, uint64_t serial);
    const Record* find(uint32_t slot, uint64_t serial) const;
    bool wasCompleted(uint64_t serial) const;
    void readStart(Record& r) const;
    void set(Record& r, const Vec3& value, const Quat& rotation) const;
    void apply(Record& r, float fraction) const;
    void applyEnd(Record& r, bool atStart) const;
    // Advances one record; true when it reached its end (its end value is then applied).
    bool advance(Record& r, double dt) const;
    void release(uint32_t slot);
    void complete(uint32_t slot);

    Scene& _scene;
    std::vector<Record> _records;
    std::vector<uint32_t> _freeSlots;
    // One flag per tween ever made (indexed by serial), so that a handle can tell a completed
    // tween from a killed one long after its slot was reused.
    std::vector<bool> _completed;
    uint64_t _nextSerial = 1;
    uint64_t _pass = 0;
    size_t _activeCount = 0;
};
