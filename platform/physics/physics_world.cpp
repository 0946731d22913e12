/*
 * Mirrors the scene's colliders and bodies in a collision world, storing each returned handle's
 * index and generation on the component and keeping slot-indexed tables that lead from handles
 * back to components. A fixed step sends changed scene poses in, steps the world, writes dynamic
 * bodies' poses back to their nodes and then delivers the contact events. The pushed and written
 * fields on the components remember what was last exchanged, so unchanged state is not sent again.
 * A collider and its body may join in either order, since _collidersByBody links them.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

PhysicsWorld::PhysicsWorld(Scene&) {}

namespace {
// Slots skipped by the growth read as empty: index 5 in a vector of 2 gives size 6, with 2 to 4
// null.
template <class T>
void putAt(std::vector<T*>& slots, uint32_t index, T* value) {
    if (slots.size() <= index) slots.resize(index + 1, nullptr);
    slots[index] = value;
}

BodyHandle handleOf(const PhysicsBody& b, uint32_t index, uint32_t generation) {
    (void)b;
    BodyHandle h;
    h.index = index;
    h.generation = generation;
    return h;
}
}  // namespace

void PhysicsWorld::add(Collider& c) {
    if (c._registered) return;
    ColliderDesc desc;
    desc.shape = c.worldShape();
    desc.layer = c.node().layer();
    desc.trigger = c.isTrigger;
    c._body = c.attachedBody();
    // A body that has not joined has no handle to give yet; add(PhysicsBody&) attaches the
    // collider later.
    if (c._body && c._body->_registered)
        desc.body = handleOf(*c._body, c._body->_handleIndex, c._body->_handleGeneration);
    const ColliderHandle h = _world.createCollider(desc);
    // The collider stays unregistered, so remove ignores it and a later add tries again.
    if (!h.valid()) return;
    c._registered = true;
    c._handleIndex = h.index;
    c._handleGeneration = h.generation;
    // The world now holds these values, so pushCollider sends nothing until one of them differs.
    c._pushedLayer = desc.layer;
    c._pushedStamp = c.node().poseStamp();
    c._pushedCenter = c.center;
    c._pushedSize = c.authoredSize();
    c._pushedTrigger = desc.trigger;
    putAt(_colliders, h.index, &c);
    if (_generations.size() <= h.index) _generations.resize(h.index + 1, 0);
    // colliderAt and nodeOf compare this with a handle's generation, which rejects handles to an
    // earlier collider in the same slot.
    _generations[h.index] = h.generation;
    putAt(_nodes, h.index, &c.node());
    if (c._body) {
        std::vector<uint32_t>& slots = _collidersByBody[c._body];
        // Inserting at the lower bound keeps the slots ascending: 5 put into {2, 7} gives {2, 5,
        // 7}.
        slots.insert(std::lower_bound(slots.begin(), slots.end(), h.index), h.index);
    }
}

void PhysicsWorld::remove(Collider& c) {
    if (!c._registered) return;
    ColliderHandle h;
    h.index = c._handleIndex;
    h.generation = c._handleGeneration;
    _world.destroyCollider(h);
    // The generation stays in its table; the null entries are what make lookups with the old
    // handle fail from here on.
    _colliders[h.index] = nullptr;
    _nodes[h.index] = nullptr;
    c._registered = false;
    forgetBodyOf(c, h.index);
}

void PhysicsWorld::add(PhysicsBody& b) {
    if (b._registered) return;
    BodyDesc desc;
    desc.position = b.node().worldPosition();
    desc.rotation = b.node().worldRotation();
    desc.mass = b.mass;
    desc.kinematic = b._kinematic;
    desc.useGravity = b.useGravity;
    desc.velocity = b._kinematic ? Vec3(0, 0, 0) : b._velocity;
    const BodyHandle h = _world.createBody(desc);
    if (!h.valid()) return;
    b._registered = true;
    b._handleIndex = h.index;
    b._handleGeneration = h.generation;
    // syncTransforms compares the node with this pose, so a dynamic body that has not been moved
    // since is left alone.
    b._writtenPosition = desc.position;
    b._writtenRotation = desc.rotation;
    putAt(_bodies, h.index, &b);
    // Must run before the lookup below, which attaches only the colliders already listed under
    // this body.
    adoptColliders(b, b.node());
    // Force gathered before the body had a handle is handed over once, then cleared so that
    // joining again does not repeat it.
    if (b._pendingForce != Vec3(0, 0, 0)) {
        _world.addForce(h, b._pendingForce);
        b._pendingForce = Vec3(0, 0, 0);
    }
    // Colliders that joined before their body now move with it, in slot order.
    const auto waiting = _collidersByBody.find(&b);
    if (waiting == _collidersByBody.end()) return;
    for (const uint32_t slot : waiting->second) {
        const Collider* c = _colliders[slot];
        _world.attachBody(ColliderHandle{slot, c->_handleGeneration}, h);
    }
}

// Walks the whole subtree, but takes only registered colliders whose attachedBody() is now b;
// those belonging to another body keep it.
void PhysicsWorld::adoptColliders(PhysicsBody& b, const SceneNode& n) {
    for (const auto& comp : n.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->_registered || c->_body == &b || c->attachedBody() != &b) continue;
        // Has to precede the assignment below, because the old list is found through c->_body.
        forgetBodyOf(*c, c->_handleIndex);
        c->_body = &b;
        std::vector<uint32_t>& slots = _collidersByBody[&b];
        slots.insert(std::lower_bound(slots.begin(), slots.end(), c->_handleIndex), c->_handleIndex);
    }
    for (const SceneNode* child : n.children()) adoptColliders(b, *child);
}

void PhysicsWorld::forgetBodyOf(const Collider& c, uint32_t slot) {
    if (!c._body) return;
    const auto it = _collidersByBody.find(c._body);
    if (it == _collidersByBody.end()) return;
    std::vector<uint32_t>& slots = it->second;
    slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
    // Dropping the emptied entry means a body found in the map has at least one collider slot.
    if (slots.empty()) _collidersByBody.erase(it);
}

// The body's list in _collidersByBody is kept, so adding the body again attaches the colliders
// still listed there.
void PhysicsWorld::remove(PhysicsBody& b) {
    if (!b._registered) return;
    const BodyHandle h = handleOf(b, b._handleIndex, b._handleGeneration);
    // Read while the handle still names a body; add starts a dynamic body with this velocity if it
    // joins again.
    b._velocity = _world.velocity(h);
    _world.destroyBody(h);
    _bodies[h.index] = nullptr;
    b._registered = false;
}

void PhysicsWorld::addForce(PhysicsBody& b, const Vec3& force) {
    _world.addForce(handleOf(b, b._handleIndex, b._handleGeneration), force);
}

// Changes the world's side only. The _kinematic flag that syncTransforms, pullBodies and
// movedByWorld read is not touched here.
void PhysicsWorld::setKinematic(PhysicsBody& b, bool kinematic) {
    _world.setKinematic(handleOf(b, b._handleIndex, b._handleGeneration), kinematic);
}

Vec3 PhysicsWorld::velocity(const PhysicsBody& b) const {
    return _world.velocity(handleOf(b, b._handleIndex, b._handleGeneration));
}

void PhysicsWorld::setVelocity(PhysicsBody& b, const Vec3& velocity) {
    _world.setVelocity(handleOf(b, b._handleIndex, b._handleGeneration), velocity);
}

Collider* PhysicsWorld::colliderAt(ColliderHandle h) const {
    // Both tables grow together in add, so the one size check covers the generation lookup too.
    if (h.index >= _colliders.size() || _generations[h.index] != h.generation) return nullptr;
    return _colliders[h.index];
}

// Colliders of kinematic or unregistered bodies give false, so their node's pose is pushed like
// that of a collider without a body.
bool PhysicsWorld::movedByWorld(const Collider& c) const {
    return c._body && c._body->_registered && !c._body->_kinematic;
}

void PhysicsWorld::pushCollider(Collider& c) {
    ColliderHandle h;
    h.index = c._handleIndex;
    h.generation = c._handleGeneration;
    // Most colliders (fences, pens, the ground) stand still: push only what moved or changed
    // shape. The world moves the colliders of its dynamic bodies itself.
    const uint64_t stamp = c.node().poseStamp();
    const bool reshaped = c.center != c._pushedCenter || c.authoredSize() != c._pushedSize;
    // A dynamic body's collider skips this without recording the stamp. With 4 pushed and the node
    // now at 9, the difference remains, so the shape is sent once the body turns kinematic or
    // leaves.
    if (reshaped || (stamp != c._pushedStamp && !movedByWorld(c))) {
        _world.setColliderShape(h, c.worldShape());
        c._pushedStamp = stamp;
        c._pushedCenter = c.center;
        c._pushedSize = c.authoredSize();
    }
    const int layer = c.node().layer();
    if (layer != c._pushedLayer) {
        _world.setLayer(h, layer);
        c._pushedLayer = layer;
    }
    if (c.isTrigger != c._pushedTrigger) {
        _world.setTrigger(h, c.isTrigger);
        c._pushedTrigger = c.isTrigger;
    }
}

void PhysicsWorld::syncTransforms() {
    for (PhysicsBody* b : _bodies) {
        if (!b) continue;
        const uint64_t stamp = b->node().poseStamp();
        // An equal stamp skips reading the world pose at all, which keeps resting bodies cheap.
        if (stamp == b->_pushedStamp) continue;
        b->_pushedStamp = stamp;
        const Vec3 p = b->node().worldPosition();
        const Quat q = b->node().worldRotation();
        // A dynamic body keeps its own pose unless code has moved its node since the last step.
        if (!b->_kinematic && p == b->_writtenPosition && q == b->_writtenRotation) continue;
        _world.setBodyPose(handleOf(*b, b->_handleIndex, b->_handleGeneration), p, q);
        b->_writtenPosition = p;
        b->_writtenRotation = q;
    }
    for (Collider* c : _colliders)
        if (c) pushCollider(*c);
}

void PhysicsWorld::pullBodies() {
    for (PhysicsBody* b : _bodies) {
        if (!b || b->_kinematic) continue;
        const BodyHandle h = handleOf(*b, b->_handleIndex, b->_handleGeneration);
        const Vec3 p = _world.bodyPosition(h);
        const Quat q = _world.bodyRotation(h);
        b->node().setWorldPose(p, q);
        // Read back from the node instead of reusing p and q: syncTransforms compares exactly, and
        // passing through a parent's transform can round the values.
        b->_writtenPosition = b->node().worldPosition();
        b->_writtenRotation = b->node().worldRotation();
        // Taken after setWorldPose, so the next syncTransforms does not mistake this write for a
        // move made by code.
        b->_pushedStamp = b->node().poseStamp();
    }
}

void PhysicsWorld::onFixedStep(float dt) {
    // Sync comes first so the step sees moves made by code, and the pull precedes delivery so
    // handlers find the nodes at their new poses.
    syncTransforms();
    _world.step(dt);
    pullBodies();
    // Handlers may add, remove or disable colliders: work on a copy, and check both sides
    // before each delivery.
    _events = _world.events();
    for (const ContactEvent& e : _events) deliver(e);
}

void PhysicsWorld::deliver(const ContactEvent& event) {
    Collider* a = colliderAt(event.a);
    Collider* b = colliderAt(event.b);
    // If either collider has left since the step, neither side hears of the contact.
    if (!a || !b) return;
    auto send = [&](Collider& self, Collider& other) {
        // Checked for each side, since handlers run for a may have removed or disabled either
        // collider before b's turn. Only the receiving node has to be active.
        if (!self._registered || !other._registered || !self.node().activeInHierarchy()) return;
        _receivers.clear();
        // Handlers may add components to the node, which would upset a loop running directly over
        // its list.
        for (const auto& comp : self.node().components()) _receivers.push_back(comp.get());
        const Collision collision{&other, &self};
        for (Component* r : _receivers) {
            switch (event.kind) {
                case ContactEventKind::ZoneEnter:
                    r->onZoneEnter(other);
                    break;
                case ContactEventKind::ZoneExit:
                    r->onZoneExit(other);
                    break;
                case ContactEventKind::BumpBegin:
                    r->onBump(collision);
                    break;
                case ContactEventKind::BumpEnd:
                    r->onBumpEnd(collision);
                    break;
            }
        }
    };
    send(*a, *b);
    send(*b, *a);
}

void PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                 std::vector<Collider*>& out, QueryTriggers triggers) {
    _world.overlapSphere(center, radius, mask.bits, _handles, triggers);
    out.clear();
    // Handles without a component here, such as those of colliders created directly through
    // world(), are dropped, so out can be shorter than _handles.
    for (const ColliderHandle h : _handles)
        if (Collider* c = colliderAt(h)) out.push_back(c);
}

void PhysicsWorld::overlapSphereNodes(const Vec3& center, float radius, LayerMask mask,
                                      std::vector<SceneNode*>& out, QueryTriggers triggers) {
    _world.overlapSphere(center, radius, mask.bits, _handles, triggers);
    out.clear();
    for (const ColliderHandle h : _handles) {
        if (SceneNode* n = nodeOf(h)) out.push_back(n);
    }
}

std::optional<PhysicsHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
    const auto hit = _world.raycast(origin, direction, maxDistance, mask.bits, triggers);
    if (!hit) return std::nullopt;
    Collider* c = colliderAt(hit->collider);
    // A hit on a collider without a component counts as a miss; the ray is not continued beyond
    // it.
    if (!c) return std::nullopt;
    return PhysicsHit{c, hit->distance, hit->point, hit->normal};
}
