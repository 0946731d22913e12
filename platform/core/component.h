#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/ref_anchor.h"

class Scene;
class SceneNode;
class Collider;
class ReferenceVisitor;
struct Collision;
class Routine;
struct Clock;

// A behaviour attached to a node. The scene calls the hooks; see Scene for the order.
// Components are copied when their node is cloned: the copy constructor of this base
// copies only the enabled flag, so a clone starts its own life.
class Component {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneNode& node() const { return *_node; }
    Scene& scene() const;
    const Clock& clock() const;
    // The current frame's duration (the fixed step inside physicsTick).
    float deltaTime() const;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool isLive() const;

    virtual void onCreate() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onBegin() {}
    // The base versions tell the scene the hook is not overridden, so its loop skips this
    // component from then on without a virtual call.
    virtual void tick() { _skipsTick = true; }
    virtual void lateTick() { _skipsLateTick = true; }
    virtual void physicsTick() { _skipsPhysicsTick = true; }
    virtual void onZoneEnter(Collider& /*other*/) {}
    virtual void onZoneExit(Collider& /*other*/) {}
    virtual void onBump(const Collision& /*collision*/) {}
    virtual void onBumpEnd(const Collision& /*collision*/) {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    // Engine hook: the node is about to be freed (after onDeactivate). Services unregister here.
    virtual void onDestroy() {}

    virtual std::unique_ptr<Component> clone() const = 0;
    // Every component that holds node or component references visits them here (and calls
    // its base class's visitReferences first).
    virtual void visitReferences(ReferenceVisitor& /*visitor*/) {}

    // Starts a routine owned by this component; it runs at once up to its first wait.
    // Routines stop when the node is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    // Calls fn once after `seconds` of game time (a delayed call by name stands in as a lambda).
    void schedule(float seconds, std::function<void()> fn);
    void cancelScheduled();

    template <class T>
    T* getComponent() const;

    // What empties the Refs to this component when it dies.
    RefAnchor& refAnchor() const { return _refAnchor; }

private:
    friend class Scene;
    friend class SceneNode;
    friend class RoutineScheduler;

    // Packed to keep the base at 40 bytes, so that what a derived component's hot path reads
    // stays in its first lines. The skips are plain bools: the scene's loops name them by pointer.
    SceneNode* _node = nullptr;
    mutable RefAnchor _refAnchor;
    bool _skipsTick = false;
    bool _skipsLateTick = false;
    bool _skipsPhysicsTick = false;
    bool _enabled : 1 = true;
    bool _created : 1 = false;
    bool _live : 1 = false;  // the liveness last announced through onActivate/onDeactivate
    bool _begun : 1 = false;
    bool _queuedForBegin : 1 = false;
    int _routineCount = 0;
    int _scheduledCount = 0;
    uint32_t _sceneIndex = 0;
};

// Gives a concrete component its clone function.
#define COMPONENT_CLONE(Type)                           \
    std::unique_ptr<Component> clone() const override { \
        return std::make_unique<Type>(*this);           \
    }
