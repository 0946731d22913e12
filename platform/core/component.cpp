/*
 * Reaches the scene's services through the component's node, passing the component itself as the
 * owner of its routines and scheduled calls. Apart from setEnabled and isLive, these methods use
 * the node unchecked, so the component must be attached first.
 */
#include "platform/core/component.h"

#include "platform/core/routine.h"
#include "platform/core/scene.h"

Component::Component(const Component& other) : _enabled(other._enabled) {}

Component::~Component() = default;

Scene& Component::scene() const {
    return _node->scene();
}

const Clock& Component::clock() const {
    return _node->scene().clock();
}

float Component::deltaTime() const {
    return _node->scene().clock().deltaTime;
}

void Component::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // A component without a node just stores the flag, as there is no scene to tell.
    if (_node) _node->scene().enabledChanged(*this);
}

bool Component::isLive() const {
    return _enabled && _node && _node->activeInHierarchy();
}

void Component::startRoutine(Routine routine) {
    scene().routines().start(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    scene().routines().stopRoutinesOf(*this);
}

void Component::schedule(float seconds, std::function<void()> fn) {
    scene().routines().schedule(*this, seconds, std::move(fn));
}

void Component::cancelScheduled() {
    scene().routines().cancelScheduledOf(*this);
}
