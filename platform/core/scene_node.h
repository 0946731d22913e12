#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

class Scene;

enum class Space { World = 0, Self = 1 };

// An object of the scene: name, active flag, layer, tag, transform and components.
// Nodes are owned by their scene; components refer to them through Refs.
// Cache-line aligned, with the fields a neighbour query reads of every node it meets (the name)
// and those the steering reads of the neighbours it keeps (parent, position, then rotation and
// tag) at the front: a herd's query meets tens of nodes per agent, each a likely cache miss.
class alignas(64) SceneNode {
public:
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    ~SceneNode();

    Scene& scene() const { return *_scene; }
    const std::string& name() const { return _name; }
    // Both move the scene's label epoch on (Scene::labelEpoch).
    void setName(std::string name);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void setActive(bool active);
    // Template nodes never tick and take part in nothing; they are cloned with Scene::instantiate.
    bool isTemplate() const { return _isTemplate; }
    bool isPendingDestroy() const { return _pendingDestroy; }

    int layer() const { return _layer; }
    void setLayer(int layer) { _layer = layer; }
    const std::string& tag() const { return _tag; }
    void setTag(std::string tag);
    // Most tests are of another tag, and the key (beside the pose) tells most of those apart
    // without reading the tag itself.
    bool compareTag(std::string_view tag) const { return tagKey(tag) == _tagKey && _tag == tag; }

    // Kept across scene loads. We have one scene, so this is a recorded flag.
    bool isPersistent() const { return _persistent; }
    void markPersistent() { _persistent = true; }

    // Hierarchy.
    SceneNode* parent() const { return _parent; }
    void setParent(SceneNode* parent, bool keepWorldPose = true);
    const std::vector<SceneNode*>& children() const { return _children; }
    size_t childCount() const { return _children.size(); }
    SceneNode* child(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    bool isDescendantOf(const SceneNode& ancestor) const;
    SceneNode* findChild(std::string_view name) const;

    // Transform. World values are derived from the parent chain.
    const Vec3& localPosition() const { return _localPosition; }
    void setLocalPosition(const Vec3& p) {
        _localPosition = p;
        poseChanged();
    }
    const Quat& localRotation() const { return _localRotation; }
    void setLocalRotation(const Quat& q) {
        _localRotation = q;
        poseChanged();
    }
    const Vec3& localScale() const { return _localScale; }
    void setLocalScale(const Vec3& s) {
        _localScale = s;
        poseChanged();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(_localRotation); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    Vec3 worldPosition() const {
        if (!_parent) return _localPosition;
        if (_worldPositionKnown) return _worldPosition;
        return computeWorldPosition();
    }
    void setWorldPosition(const Vec3& p);
    Quat worldRotation() const {
        if (!_parent) return _localRotation;
        if (_worldRotationKnown) return _worldRotation;
        return computeWorldRotation();
    }
    void setWorldRotation(const Quat& q);
    Vec3 worldEulerAngles() const { return eulerFromQuat(worldRotation()); }
    void setWorldEulerAngles(const Vec3& degrees) { setWorldRotation(quatFromEuler(degrees)); }
    Vec3 lossyScale() const;
    void setWorldPose(const Vec3& p, const Quat& q);

    Vec3 forward() const { return forwardOf(worldRotation()); }
    Vec3 right() const { return rightOf(worldRotation()); }
    Vec3 up() const { return upOf(worldRotation()); }
    // Turns the node so that its forward axis points along `direction` (world up kept up).
    void setForward(const Vec3& direction);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);

    glm::mat4 localToWorldMatrix() const;
    // Changes whenever the world pose of this node may have changed (its own transform or an
    // ancestor's, or its parent): a cheap test before recomputing something derived from it.
    uint64_t poseStamp() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return worldRotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(worldRotation()) * world; }

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    // The first T on this node or its descendants, depth first; inactive nodes only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // What empties the Refs to this node when it dies.
    RefAnchor& refAnchor() const { return _refAnchor; }

private:
    friend class Scene;
    SceneNode(Scene& scene, std::string name, bool isTemplate);
    Component& attach(std::unique_ptr<Component> component);
    // Every change of the local pose, scale or parent comes here: the version moves on and the
    // remembered world pose of the node and its whole subtree is forgotten. (A child may have
    // recomputed its pose while its parent's was still forgotten, so the walk cannot stop at a
    // node that has nothing remembered.)
    void poseChanged() {
        ++_poseVersion;
        forgetWorldPose();
    }
    void forgetWorldPose();
    // The length and first three bytes of a tag: equal tags have equal keys.
    static uint32_t tagKey(std::string_view tag) {
        uint32_t key = uint32_t(std::min<size_t>(tag.size(), 255)) << 24;
        for (size_t i = 0; i < 3 && i < tag.size(); ++i) key |= uint32_t(uint8_t(tag[i])) << (8 * i);
        return key;
    }
    Vec3 computeWorldPosition() const;
    Quat computeWorldRotation() const;

    // Laid out by what is read together. First line: the remembered world pose and what decides
    // whether it is known, with the local position it is made from. Second: what a pose change
    // also touches (the local rotation, the children whose poses it forgets). Third: tag and name.
    SceneNode* _parent = nullptr;
    // The world pose as last computed by worldPosition/worldRotation, so that asking again
    // gives the same bits without walking the parent chain.
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _worldPosition{0, 0, 0};
    mutable bool _worldPositionKnown = false;
    mutable bool _worldRotationKnown = false;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    Vec3 _localPosition{0, 0, 0};
    uint32_t _poseVersion = 0;
    int _layer = 0;
    uint32_t _tagKey = tagKey("Untagged");
    alignas(64) Quat _localRotation{1, 0, 0, 0};
    std::vector<SceneNode*> _children;
    Vec3 _localScale{1, 1, 1};
    Scene* _scene;
    std::string _tag = "Untagged";
    std::string _name;
    std::vector<std::unique_ptr<Component>> _components;
    size_t _storageIndex = 0;
    bool _isTemplate;
    bool _persistent = false;
    bool _pendingDestroy = false;
    bool _pendingDestroyNow = false;
    mutable RefAnchor _refAnchor;
};

template <class T, class... Args>
T& SceneNode::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* SceneNode::getComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneNode::getComponents(std::vector<T*>& out) const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneNode::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_isTemplate) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (SceneNode* c : _children)
        if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneNode::getComponentInParent() const {
    for (const SceneNode* n = this; n; n = n->_parent)
        if (auto* t = n->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return _node->getComponent<T>();
}
