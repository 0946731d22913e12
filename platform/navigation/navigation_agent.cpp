/*
 * Plans a path on the scene's walk grid and moves the node along it frame by frame. setDestination
 * fills _path and sets _next to the corner to walk to, tick spends the frame's travel on the
 * corners from there, and lateTick puts a node standing off the walkable cells back on them.
 * Planning uses x and z alone, and the node keeps its own height.
 */
#include "platform/navigation/navigation_agent.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/navigation/navigation_surface.h"

namespace {
Vec2 xz(const Vec3& v) {
    return Vec2(v.x, v.z);
}
}  // namespace

NavigationSurface* NavigationAgent::surface() const {
    return scene().service<Navigation>().surface();
}

bool NavigationAgent::setDestination(const Vec3& destination) {
    // The old path is dropped before planning, so a failed call leaves no path, though
    // destination() already returns the new point.
    _destination = destination;
    _path.clear();
    _next = 0;
    _hasPath = false;
    NavigationSurface* s = surface();
    if (!s || !s->grid().walkableCellCount()) return false;
    if (!s->grid().findPath(xz(node().worldPosition()), xz(destination), _path)) return false;
    // The path starts where the agent stands; walking begins at the next corner.
    _next = _path.size() > 1 ? 1 : 0;
    _hasPath = true;
    return true;
}

float NavigationAgent::remainingDistance() const {
    if (!_hasPath || _next >= _path.size()) return 0;
    Vec2 at = xz(node().worldPosition());
    float total = 0;
    for (size_t i = _next; i < _path.size(); ++i) {
        total += glm::length(_path[i] - at);
        at = _path[i];
    }
    return total;
}

void NavigationAgent::resetPath() {
    _hasPath = false;
    _path.clear();
    _next = 0;
}

void NavigationAgent::tick() {
    if (!_hasPath || _next >= _path.size()) return;
    // On the last corner the remaining distance is 0, so the node rests here while hasPath() stays
    // true.
    if (remainingDistance() <= stoppingDistance) return;
    // Travel left over at a corner carries on to the next: with a budget of 3 and a corner 1 away,
    // 2 remain for the following stretch.
    float budget = speed * deltaTime();
    Vec3 p = node().worldPosition();
    Vec2 at = xz(p);
    Vec2 heading(0, 0);
    while (budget > 0 && _next < _path.size()) {
        const Vec2 to = _path[_next] - at;
        const float d = glm::length(to);
        if (d <= budget) {
            at = _path[_next];
            budget -= d;
            if (d > 0) heading = to / d;
            // The last corner is the destination: stay on it, the path is kept until reset.
            if (_next + 1 < _path.size())
                ++_next;
            else
                break;
            continue;
        }
        // Here d exceeds a positive budget, so it cannot be zero.
        heading = to / d;
        at += heading * budget;
        budget = 0;
    }
    node().setWorldPosition(Vec3(at.x, p.y, at.y));
    // The heading stays zero when no distance was covered, and the node then keeps its facing.
    if (updateRotation && glm::length(heading) > 0) node().setForward(Vec3(heading.x, 0, heading.y));
}

void NavigationAgent::lateTick() {
    keepOnSurface();
}

void NavigationAgent::keepOnSurface() {
    NavigationSurface* s = surface();
    if (!s || !s->grid().walkableCellCount()) return;
    const Vec3 p = node().worldPosition();
    if (s->grid().isWalkable(xz(p))) return;
    if (const auto nearest = s->grid().nearestWalkable(xz(p)))
        node().setWorldPosition(Vec3(nearest->x, p.y, nearest->y));
}

void NavigationAgent::onDeactivate() {
    resetPath();
}
