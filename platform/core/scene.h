#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/scene_node.h"
#include "platform/core/scene_service.h"
#include "platform/core/service_registry.h"
#include "platform/math/math_types.h"

struct SceneConfig {
    uint64_t seed = 1;
};

// Owns the nodes of one scene and runs its frames.
//
// Lifecycle: nodes and components added before start() get no hooks until start(), which runs
// every onCreate in creation order and then onActivate for every live component. Afterwards a
// component added at run time gets onCreate at once and onActivate if it is live. onActivate and
// onDeactivate follow every change of liveness (enabled and node active in the hierarchy).
// onBegin runs once, before the component's first physicsTick or tick. Destroying a node is
// deferred to the end of the frame; lists are never changed under an iteration.
//
// Frame order: input, begin, fixed steps of physicsTick and physics, begin, tick, routines and
// delayed calls, tweens, lateTick, camera rig, [render], end-of-frame routines, destroys.
class Scene {
public:
    explicit Scene(SceneConfig config = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that singletons and the framework's static entry points search: the one whose
    // frame, start, teardown or any component hook is running on this thread (see Scope), else
    // the one made last on this thread that still exists.
    static Scene* current();
    // Makes `scene` current on this thread until the scope ends. The scene does so itself in
    // start, frame and teardown; an owner that calls into its scene's components from outside
    // (a session pressing a button) opens one, so that two scenes can run side by side.
    class Scope {
    public:
        explicit Scope(Scene& scene);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Scene* _previous;
    };

    SceneNode& createNode(std::string name, SceneNode* parent = nullptr);
    // A node hierarchy outside the scene that never ticks: build it, then clone it.
    SceneNode& createTemplate(std::string name);
    // Deep copy of `source` (a template or a live node) named after it plus "(Clone)". References
    // into the copied hierarchy are pointed at the copy. Without a parent the copy is a root at
    // the source's world pose.
    SceneNode& instantiate(const SceneNode& source, SceneNode* parent = nullptr);
    SceneNode& instantiate(const SceneNode& source, const Vec3& position, const Quat& rotation);
    void destroy(SceneNode& node);
    // Runs deferred destroys now (tests and teardown between frames).
    void flushDestroyed();

    void start();
    bool started() const { return _state != State::NotStarted; }

    void frame(float dt, const std::function<void()>& render = {});
    void update(float dt);
    void endFrame();

    void appPause(bool paused);
    void appQuit();

    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }
    // The next fixed step comes a whole step after now: what the physics does from here on no
    // longer depends on how many frames came before.
    void restartFixedSteps() { _fixedAccumulator = 0; }
    Random& random() { return _random; }
    RoutineScheduler& routines() { return _routines; }

    // The scene's service of type T, made on first use with T(Scene&).
    template <class T>
    T& service() {
        return _registry.getOrMake<T>(*this);
    }
    template <class T>
    T* findService() const {
        return _registry.find<T>();
    }
    // Services, lent objects and registered singletons of this scene.
    ServiceRegistry& services() { return _registry; }
    const ServiceRegistry& services() const { return _registry; }

    // Moves on whenever a node of this scene is made, renamed or re-tagged, so that something
    // derived from names or tags (and kept per node elsewhere) can tell it may be stale.
    uint64_t labelEpoch() const { return _labelEpoch; }
    void labelsChanged() { ++_labelEpoch; }

    const std::vector<SceneNode*>& roots() const { return _roots; }
    // The first component of type T on an active node, in creation order.
    template <class T>
    T* findObjectOfType() const;
    template <class T>
    void findObjectsOfType(std::vector<T*>& out) const;
    SceneNode* findNode(std::string_view name) const;

    // Called when the scene is torn down, before its nodes are freed (singletons forget it).
    void onTeardown(std::function<void()> fn) { _teardown.push_back(std::move(fn)); }

    size_t nodeCount() const { return _nodes.size(); }
    size_t componentCount() const { return _liveComponentCount; }

    // Used by SceneNode and Component.
    void componentAttached(Component& component);
    void hierarchyChanged(SceneNode& node);
    void enabledChanged(Component& component);

private:
    friend class SceneNode;
    enum class State { NotStarted, Starting, Started };

    std::vector<SceneNode*>& rootListOf(const SceneNode& node) {
        return node.isTemplate() ? _templateRoots : _roots;
    }

    void refreshActive(SceneNode& node, bool parentActive);
    void announce(SceneNode& node);
    void announce(Component& c);
    void runBeginPhase();
    void runPhysicsStep();
    // Every live component, whether or not it has had its first frame.
    template <class Fn>
    void forEachLive(Fn&& fn);
    // Calls one per-frame hook on every ticking component whose base version of it has not run,
    // reading only the component's byte in _hooks for the others.
    template <uint8_t Bit, bool Component::*Skips, void (Component::*Hook)()>
    void forEachTickingHook();
    void refreshHooks(Component& c);
    void create(Component& c);
    void destroyNow(SceneNode& node);
    void tearDown();
    SceneNode& instantiateWithPose(const SceneNode& source, SceneNode* parent, const Vec3* position,
                                   const Quat* rotation);
    void freeNode(SceneNode& node);
    SceneNode& cloneTree(const SceneNode& source, SceneNode* parent,
                         std::vector<std::pair<const SceneNode*, SceneNode*>>& nodes,
                         std::vector<std::pair<const Component*, Component*>>& comps);
    SceneNode& newNode(std::string name, bool isTemplate);

    State _state = State::NotStarted;
    Clock _clock;
    Random _random;
    RoutineScheduler _routines;
    std::vector<std::unique_ptr<SceneNode>> _nodes;
    std::vector<SceneNode*> _roots;
    std::vector<SceneNode*> _templateRoots;
    std::vector<Component*> _components;  // creation order; nullptr where one was destroyed
    // Beside each of _components: which of the per-frame hooks the loops call on it (live,
    // begun, and the hook not found empty).
    static constexpr uint8_t kHookTick = 1;
    static constexpr uint8_t kHookLateTick = 2;
    static constexpr uint8_t kHookPhysicsTick = 4;
    std::vector<uint8_t> _hooks;
    std::vector<Component*> _pendingBegin;
    std::vector<SceneNode*> _pendingDestroy;
    std::vector<std::function<void()>> _teardown;
    ServiceRegistry _registry;
    uint64_t _labelEpoch = 0;
    size_t _liveComponentCount = 0;
    double _fixedAccumulator = 0;
    bool _hasHoles = false;
    int _iterating = 0;
    // The node whose component's onCreate is running, if any.
    SceneNode* _creating = nullptr;
};

template <class T>
T* Scene::findObjectOfType() const {
    for (Component* c : _components)
        if (c && c->node().activeInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
void Scene::findObjectsOfType(std::vector<T*>& out) const {
    for (Component* c : _components)
        if (c && c->node().activeInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
}
