#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"

namespace {
// Which scene the code running on this thread belongs to: context, not shared state.
thread_local Scene* t_lastMade = nullptr;
thread_local Scene* t_running = nullptr;
constexpr double kStepSlack = 1e-9;
}  // namespace

Scene::Scene(SceneConfig config) : _random(config.seed), _routines(_clock) {
    t_lastMade = this;
}

Scene::Scope::Scope(Scene& scene) : _previous(t_running) {
    t_running = &scene;
}

Scene::Scope::~Scope() {
    t_running = _previous;
}

Scene::~Scene() {
    {
        Scope scope(*this);
        tearDown();
    }
    if (t_lastMade == this) t_lastMade = nullptr;
    if (t_running == this) t_running = nullptr;
}

void Scene::tearDown() {
    _routines.stopAll();
    for (auto& fn : _teardown) fn();
    _teardown.clear();
    for (Component* c : _components)
        if (c) c->onDestroy();
    _components.clear();
    _hooks.clear();
    _pendingBegin.clear();
    _roots.clear();
    _templateRoots.clear();
    _nodes.clear();
    _registry.clear();
}

Scene* Scene::current() {
    return t_running ? t_running : t_lastMade;
}

SceneNode& Scene::newNode(std::string name, bool isTemplate) {
    auto node = std::unique_ptr<SceneNode>(new SceneNode(*this, std::move(name), isTemplate));
    node->_storageIndex = _nodes.size();
    SceneNode& ref = *node;
    _nodes.push_back(std::move(node));
    return ref;
}

SceneNode& Scene::createNode(std::string name, SceneNode* parent) {
    SceneNode& node = newNode(std::move(name), parent && parent->isTemplate());
    node._parent = parent;
    (parent ? parent->_children : rootListOf(node)).push_back(&node);
    node._activeInHierarchy = !node._isTemplate && (!parent || parent->_activeInHierarchy);
    return node;
}

SceneNode& Scene::createTemplate(std::string name) {
    SceneNode& node = newNode(std::move(name), true);
    _templateRoots.push_back(&node);
    return node;
}

void Scene::componentAttached(Component& c) {
    if (c._node->isTemplate()) return;
    c._sceneIndex = static_cast<uint32_t>(_components.size());
    _components.push_back(&c);
    _hooks.push_back(0);
    ++_liveComponentCount;
    if (_state == State::NotStarted) return;
    Scope scope(*this);
    create(c);
    announce(c);
}

void Scene::enabledChanged(Component& c) {
    if (_state == State::NotStarted || c._node->isTemplate()) return;
    Scope scope(*this);
    announce(c);
}

void Scene::hierarchyChanged(SceneNode& node) {
    if (node.isTemplate()) return;
    const bool parentActive = !node._parent || node._parent->_activeInHierarchy;
    refreshActive(node, parentActive);
    if (_state == State::NotStarted) return;
    Scope scope(*this);
    announce(node);
}

void Scene::refreshActive(SceneNode& node, bool parentActive) {
    const bool active = parentActive && node._activeSelf && !node._pendingDestroyNow;
    node._activeInHierarchy = active;
    for (SceneNode* child : node._children) refreshActive(*child, active);
}

void Scene::announce(SceneNode& node) {
    if (!node._activeInHierarchy)
        for (const auto& c : node._components) _routines.stopRoutinesOf(*c);
    // Hooks may add components or children; walk by index over copies of what is there now.
    for (size_t i = 0; i < node._components.size(); ++i) announce(*node._components[i]);
    const std::vector<SceneNode*> children = node._children;
    for (SceneNode* child : children)
        if (child->_parent == &node) announce(*child);
}

void Scene::announce(Component& c) {
    if (!c._created) return;
    const bool live = c._enabled && c._node->_activeInHierarchy;
    if (live == c._live) return;
    c._live = live;
    refreshHooks(c);
    if (live) {
        if (!c._begun && !c._queuedForBegin) {
            c._queuedForBegin = true;
            _pendingBegin.push_back(&c);
        }
        c.onActivate();
        return;
    }
    c.onDeactivate();
}

void Scene::start() {
    if (_state != State::NotStarted) return;
    Scope scope(*this);
    _state = State::Starting;
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        if (!c || c->_created) continue;
        create(*c);
    }
    for (size_t i = 0; i < _components.size(); ++i)
        if (_components[i]) announce(*_components[i]);
    _state = State::Started;
}

void Scene::create(Component& c) {
    c._created = true;
    SceneNode* const outer = _creating;
    _creating = c._node;
    c.onCreate();
    _creating = outer;
}

void Scene::runBeginPhase() {
    while (!_pendingBegin.empty()) {
        std::vector<Component*> batch;
        batch.swap(_pendingBegin);
        for (Component* c : batch) {
            c->_queuedForBegin = false;
            if (!c->_live || c->_begun) continue;
            c->_begun = true;
            refreshHooks(*c);
            c->onBegin();
        }
    }
}

template <class Fn>
void Scene::forEachLive(Fn&& fn) {
    ++_iterating;
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && c->_live) fn(*c);
    }
    --_iterating;
}

void Scene::refreshHooks(Component& c) {
    if (c._sceneIndex >= _components.size() || _components[c._sceneIndex] != &c) return;
    uint8_t hooks = 0;
    if (c._live && c._begun) {
        if (!c._skipsTick) hooks |= kHookTick;
        if (!c._skipsLateTick) hooks |= kHookLateTick;
        if (!c._skipsPhysicsTick) hooks |= kHookPhysicsTick;
    }
    _hooks[c._sceneIndex] = hooks;
}

template <uint8_t Bit, bool Component::*Skips, void (Component::*Hook)()>
void Scene::forEachTickingHook() {
    ++_iterating;
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        if (!(_hooks[i] & Bit)) continue;
        Component* c = _components[i];
        (c->*Hook)();
        // A destroyed component's slot is empty by now; it must not be read.
        if (_components[i] == c && c->*Skips) _hooks[i] &= uint8_t(~Bit);
    }
    --_iterating;
}

void Scene::runPhysicsStep() {
    _clock.inFixedStep = true;
    _clock.deltaTime = _clock.fixedDeltaTime;
    forEachTickingHook<kHookPhysicsTick, &Component::_skipsPhysicsTick, &Component::physicsTick>();
    _registry.forEachService([&](SceneService& s) { s.onFixedStep(_clock.fixedDeltaTime); });
    _clock.deltaTime = _clock.frameDeltaTime;
    _clock.inFixedStep = false;
}

void Scene::update(float dt) {
    Scope scope(*this);
    if (_state == State::NotStarted) start();
    dt = std::clamp(dt, 0.0f, _clock.maxDeltaTime) * _clock.timeScale;
    ++_clock.frameCount;
    _clock.time += dt;
    _clock.deltaTime = dt;
    _clock.frameDeltaTime = dt;

    _registry.forEachService([&](SceneService& s) { s.onFrameStart(); });
    runBeginPhase();
    _fixedAccumulator += dt;
    while (_fixedAccumulator + kStepSlack >= _clock.fixedDeltaTime) {
        _fixedAccumulator -= _clock.fixedDeltaTime;
        runPhysicsStep();
    }
    runBeginPhase();
    forEachTickingHook<kHookTick, &Component::_skipsTick, &Component::tick>();
    _routines.resumeWaiting();
    _routines.runDueCalls();
    _registry.forEachService([&](SceneService& s) { s.onAfterRoutines(); });
    forEachTickingHook<kHookLateTick, &Component::_skipsLateTick, &Component::lateTick>();
    _registry.forEachService([&](SceneService& s) { s.onAfterLateTick(); });
}

void Scene::endFrame() {
    Scope scope(*this);
    _routines.resumeEndOfFrame();
    flushDestroyed();
}

void Scene::frame(float dt, const std::function<void()>& render) {
    Scope scope(*this);
    update(dt);
    if (render) render();
    endFrame();
}

void Scene::appPause(bool paused) {
    Scope scope(*this);
    forEachLive([paused](Component& c) { c.onAppPause(paused); });
}

void Scene::appQuit() {
    Scope scope(*this);
    forEachLive([](Component& c) { c.onAppQuit(); });
}

SceneNode* Scene::findNode(std::string_view name) const {
    for (const auto& n : _nodes)
        if (!n->_isTemplate && n->_name == name) return n.get();
    return nullptr;
}

void Scene::destroy(SceneNode& node) {
    if (node._pendingDestroy) return;
    node._pendingDestroy = true;
    _pendingDestroy.push_back(&node);
    // A node that destroys itself while it is being created (a duplicate singleton) must not
    // go on to activate, begin or tick: it leaves the hierarchy now and is freed with the rest.
    if (_creating && (_creating == &node || _creating->isDescendantOf(node))) {
        node._pendingDestroyNow = true;
        refreshActive(node, false);
        if (_state != State::NotStarted) announce(node);
    }
}

void Scene::flushDestroyed() {
    Scope scope(*this);
    while (!_pendingDestroy.empty()) {
        std::vector<SceneNode*> batch;
        batch.swap(_pendingDestroy);
        // A node under another pending node goes with its ancestor.
        std::vector<SceneNode*> tops;
        for (SceneNode* n : batch) {
            bool underPending = false;
            for (SceneNode* p = n->_parent; p && !underPending; p = p->_parent)
                underPending = p->_pendingDestroy;
            if (!underPending) tops.push_back(n);
        }
        for (SceneNode* n : tops) destroyNow(*n);
    }
    if (_hasHoles && _iterating == 0) {
        size_t kept = 0;
        for (size_t i = 0; i < _components.size(); ++i) {
            if (!_components[i]) continue;
            _components[kept] = _components[i];
            _hooks[kept] = _hooks[i];
            _components[kept]->_sceneIndex = static_cast<uint32_t>(kept);
            ++kept;
        }
        _components.resize(kept);
        _hooks.resize(kept);
        _hasHoles = false;
    }
}

void Scene::destroyNow(SceneNode& node) {
    // Announce the end of liveness first, as for a deactivation.
    node._pendingDestroyNow = true;
    refreshActive(node, false);
    if (_state != State::NotStarted && !node._isTemplate) announce(node);
    freeNode(node);
}

void Scene::freeNode(SceneNode& node) {
    const std::vector<SceneNode*> children = node._children;
    for (SceneNode* child : children) freeNode(*child);

    for (const auto& c : node._components) {
        _routines.stopRoutinesOf(*c);
        _routines.cancelScheduledOf(*c);
        c->onDestroy();
        if (!node._isTemplate && c->_sceneIndex < _components.size() &&
            _components[c->_sceneIndex] == c.get()) {
            _components[c->_sceneIndex] = nullptr;
            _hooks[c->_sceneIndex] = 0;
            --_liveComponentCount;
            _hasHoles = true;
        }
        if (c->_queuedForBegin)
            _pendingBegin.erase(std::remove(_pendingBegin.begin(), _pendingBegin.end(), c.get()),
                                _pendingBegin.end());
    }
    _registry.forEachService([&](SceneService& s) { s.onNodeDestroyed(node); });

    auto& list = node._parent ? node._parent->_children : rootListOf(node);
    list.erase(std::remove(list.begin(), list.end(), &node), list.end());
    node._parent = nullptr;
    node.forgetWorldPose();

    const size_t index = node._storageIndex;
    if (index != _nodes.size() - 1) {
        std::swap(_nodes[index], _nodes.back());
        _nodes[index]->_storageIndex = index;
    }
    _nodes.pop_back();
}

namespace {
class RemapVisitor : public ReferenceVisitor {
public:
    std::unordered_map<const SceneNode*, SceneNode*> nodes;
    std::unordered_map<const Component*, Component*> components;
    void visitNode(SceneNode*& ref) override {
        const auto it = nodes.find(ref);
        if (it != nodes.end()) ref = it->second;
    }
    void visitComponent(Component*& ref) override {
        const auto it = components.find(ref);
        if (it != components.end()) ref = it->second;
    }
};
}  // namespace

SceneNode& Scene::cloneTree(const SceneNode& source, SceneNode* parent,
                            std::vector<std::pair<const SceneNode*, SceneNode*>>& nodes,
                            std::vector<std::pair<const Component*, Component*>>& comps) {
    SceneNode& copy = newNode(source._name, false);
    copy.setTag(source._tag);
    copy._layer = source._layer;
    copy._activeSelf = source._activeSelf;
    copy._localPosition = source._localPosition;
    copy._localRotation = source._localRotation;
    copy._localScale = source._localScale;
    copy._parent = parent;
    if (parent) parent->_children.push_back(&copy);
    nodes.emplace_back(&source, &copy);
    for (const auto& c : source._components) {
        std::unique_ptr<Component> cc = c->clone();
        // Named first: typeid of `*cc` would count as a call with side effects (clang warns).
        [[maybe_unused]] const Component& made = *cc;
        [[maybe_unused]] const Component& original = *c;
        assert(typeid(made) == typeid(original) && "a component class is missing COMPONENT_CLONE");
        cc->_node = &copy;
        cc->_sceneIndex = static_cast<uint32_t>(_components.size());
        _components.push_back(cc.get());
        _hooks.push_back(0);
        ++_liveComponentCount;
        comps.emplace_back(c.get(), cc.get());
        copy._components.push_back(std::move(cc));
    }
    for (const SceneNode* child : source._children) cloneTree(*child, &copy, nodes, comps);
    return copy;
}

SceneNode& Scene::instantiate(const SceneNode& source, SceneNode* parent) {
    return instantiateWithPose(source, parent, nullptr, nullptr);
}

SceneNode& Scene::instantiate(const SceneNode& source, const Vec3& position, const Quat& rotation) {
    return instantiateWithPose(source, nullptr, &position, &rotation);
}

SceneNode& Scene::instantiateWithPose(const SceneNode& source, SceneNode* parent, const Vec3* position,
                                      const Quat* rotation) {
    std::vector<std::pair<const SceneNode*, SceneNode*>> nodes;
    std::vector<std::pair<const Component*, Component*>> comps;
    const Vec3 worldPos = source.worldPosition();
    const Quat worldRot = source.worldRotation();
    const Vec3 worldScale = source.lossyScale();
    SceneNode& root = cloneTree(source, nullptr, nodes, comps);
    root.setName(source._name + "(Clone)");
    if (parent) {
        root._parent = parent;
        parent->_children.push_back(&root);
    } else {
        _roots.push_back(&root);
        root._localPosition = position ? *position : worldPos;
        root._localRotation = rotation ? *rotation : worldRot;
        root._localScale = worldScale;
    }
    root.forgetWorldPose();

    RemapVisitor remap;
    for (const auto& [from, to] : nodes) remap.nodes.emplace(from, to);
    for (const auto& [from, to] : comps) remap.components.emplace(from, to);
    for (const auto& pair : comps) pair.second->visitReferences(remap);

    refreshActive(root, !parent || parent->_activeInHierarchy);
    if (_state == State::NotStarted) return root;
    for (const auto& pair : comps) create(*pair.second);
    announce(root);
    return root;
}
