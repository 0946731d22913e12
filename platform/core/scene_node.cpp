/*
 * Implements a scene node's place in the tree, its transform, and the notices it sends its scene.
 * Local position, rotation and scale are the stored truth; world values are worked out through the
 * parent chain, and world position and rotation are remembered until a pose change forgets them
 * for the whole subtree. Changes to name or tag move the scene's label epoch on, while changes to
 * the active flag or parent are passed to the scene, except on templates. A node without a parent
 * sits in one of the scene's two root lists, chosen by whether it is a template.
 */
#include "platform/core/scene_node.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <glm/gtc/matrix_transform.hpp>

SceneNode::SceneNode(Scene& scene, std::string name, bool isTemplate)
    : _activeInHierarchy(!isTemplate), _scene(&scene), _name(std::move(name)), _isTemplate(isTemplate) {
    scene.labelsChanged();
}

SceneNode::~SceneNode() = default;

void SceneNode::setName(std::string name) {
    _name = std::move(name);
    _scene->labelsChanged();
}

void SceneNode::setTag(std::string tag) {
    _tag = std::move(tag);
    // compareTag tests this key before the string, so a stale key would make it reject the right
    // tag.
    _tagKey = tagKey(_tag);
    _scene->labelsChanged();
}

void SceneNode::setActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // A template only records the flag, which has no effect on liveness.
    if (_isTemplate) return;
    _scene->hierarchyChanged(*this);
}

Component& SceneNode::attach(std::unique_ptr<Component> component) {
    // The back pointer must be set before componentAttached, since hooks run from there may
    // already ask for the node.
    component->_node = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    _scene->componentAttached(ref);
    return ref;
}

bool SceneNode::isDescendantOf(const SceneNode& ancestor) const {
    for (const SceneNode* n = _parent; n; n = n->_parent)
        if (n == &ancestor) return true;
    return false;
}

SceneNode* SceneNode::findChild(std::string_view name) const {
    for (SceneNode* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

void SceneNode::setParent(SceneNode* parent, bool keepWorldPose) {
    if (parent == _parent) return;
    if (parent == this || (parent && parent->isDescendantOf(*this))) {
        Log::error("Cannot parent node \"" + _name + "\" under itself or its own descendant");
        return;
    }
    if (parent && parent->_isTemplate != _isTemplate) {
        Log::error("Cannot move node \"" + _name + "\" between a template and the scene");
        return;
    }
    // Read the world pose while the old parent is still linked; after the relinking below it could
    // no longer be derived.
    const Vec3 wp = worldPosition();
    const Quat wr = worldRotation();
    const Vec3 ws = lossyScale();

    auto& oldList = _parent ? _parent->_children : _scene->rootListOf(*this);
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    _parent = parent;
    auto& newList = _parent ? _parent->_children : _scene->rootListOf(*this);
    newList.push_back(this);

    if (keepWorldPose) {
        setWorldPose(wp, wr);
        const Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1, 1, 1);
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        // Per axis, a world scale of 6 under a parent scale of 2 becomes a local 3. Under a parent
        // scale of 0 the world scale itself is kept.
        _localScale = Vec3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z));
    }
    // Needed even after setWorldPose: the scale has changed since, and without keepWorldPose
    // nothing has yet forgotten the old world values.
    poseChanged();
    if (!_isTemplate) _scene->hierarchyChanged(*this);
}

int SceneNode::siblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->rootListOf(*this);
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneNode::setSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->rootListOf(*this);
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the removal, so in a list of four the largest index is 3, and the huge index
    // from setAsLastSibling lands at the end.
    const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void SceneNode::forgetWorldPose() {
    _worldPositionKnown = false;
    _worldRotationKnown = false;
    for (SceneNode* child : _children) child->forgetWorldPose();
}

Vec3 SceneNode::computeWorldPosition() const {
    // Callers must have checked for a parent, as worldPosition does.
    _worldPosition = _parent->transformPoint(_localPosition);
    _worldPositionKnown = true;
    return _worldPosition;
}

void SceneNode::setWorldPosition(const Vec3& p) {
    _localPosition = _parent ? _parent->inverseTransformPoint(p) : p;
    poseChanged();
}

Quat SceneNode::computeWorldRotation() const {
    _worldRotation = _parent->worldRotation() * _localRotation;
    _worldRotationKnown = true;
    return _worldRotation;
}

void SceneNode::setWorldRotation(const Quat& q) {
    // Solves parent * local = q for local, so worldRotation gives q back up to rounding.
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->worldRotation()) * q) : q;
    poseChanged();
}

void SceneNode::setWorldPose(const Vec3& p, const Quat& q) {
    // Neither local value depends on the other, so one change covers both.
    _localPosition = _parent ? _parent->inverseTransformPoint(p) : p;
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->worldRotation()) * q) : q;
    poseChanged();
}

Vec3 SceneNode::lossyScale() const {
    if (!_parent) return _localScale;
    return _parent->lossyScale() * _localScale;
}

void SceneNode::setForward(const Vec3& direction) {
    if (sqrLength(direction) < 1e-12f) return;
    setWorldRotation(lookRotation(direction));
}

void SceneNode::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 d = worldTarget - worldPosition();
    if (sqrLength(d) < 1e-12f) return;
    setWorldRotation(lookRotation(d, worldUp));
}

void SceneNode::translate(const Vec3& delta, Space space) {
    if (space == Space::World) {
        setWorldPosition(worldPosition() + delta);
        return;
    }
    // The offset is turned by the world rotation but not scaled, so its length stays in world
    // units.
    setWorldPosition(worldPosition() + worldRotation() * delta);
}

void SceneNode::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r = quatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the node's own axes; the world case below
        // multiplies on the left.
        setLocalRotation(glm::normalize(_localRotation * r));
        return;
    }
    setWorldRotation(glm::normalize(r * worldRotation()));
}

glm::mat4 SceneNode::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    if (!_parent) return local;
    return _parent->localToWorldMatrix() * local;
}

Vec3 SceneNode::transformPoint(const Vec3& local) const {
    const Vec3 scaled = _localScale * local;
    const Vec3 inParent = _localPosition + _localRotation * scaled;
    if (!_parent) return inParent;
    return _parent->transformPoint(inParent);
}

Vec3 SceneNode::inverseTransformPoint(const Vec3& world) const {
    // Undoes transformPoint in reverse: ancestors first, then position, rotation and scale. An
    // axis with zero scale cannot be undone and gives 0.
    const Vec3 inParent = _parent ? _parent->inverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vec3(div(unrotated.x, _localScale.x), div(unrotated.y, _localScale.y),
                div(unrotated.z, _localScale.z));
}

uint64_t SceneNode::poseStamp() const {
    // FNV-style mix of each node on the chain and its version: any change up the chain, or a
    // different chain, gives another stamp.
    uint64_t h = 1469598103934665603ull;
    // The whole chain is walked because moving an ancestor leaves the descendants' own versions
    // unchanged.
    for (const SceneNode* n = this; n; n = n->_parent) {
        h = (h ^ reinterpret_cast<uintptr_t>(n)) * 1099511628211ull;
        h = (h ^ n->_poseVersion) * 1099511628211ull;
    }
    return h;
}
