#include "platform/physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/log.h"

namespace {

// One sphere query through the grid costs about as much as indexing this many proxies
// (on a herd: some 1 us against some 30 ns a proxy).
constexpr uint64_t kProxiesPerQueryScan = 32;

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void reportMisuse(const char* operation, const char* what) {
    Log::error(std::string("CollisionWorld::") + operation + ": " + what);
}

// Packs a pair so that plain integer order is order by a, then b, then kind, with zone before
// bump. For a = 3, b = 5 and a bump the key is (3 << 33) | 10 | 1. The shift by 33 leaves 31 bits
// for a, so its slot must stay below 2^31.
uint64_t pairKey(uint32_t a, uint32_t b, bool bump) {
    return (uint64_t(a) << 33) | (uint64_t(b) << 1) | (bump ? 1u : 0u);
}
uint32_t pairLow(uint64_t key) {
    return uint32_t(key >> 33);
}
uint32_t pairHigh(uint64_t key) {
    // After the shift the lowest bit of the first slot sits at bit 32, and the narrowing to 32
    // bits drops it along with the rest of that slot.
    return uint32_t(key >> 1) & 0xFFFFFFFFu;
}
bool pairIsBump(uint64_t key) {
    return (key & 1u) != 0;
}
// Drops the kind bit, so a zone key and a bump key of the same two slots compare equal here while
// the full keys differ. emitEvents relies on this to notice a pair that changed kind.
uint64_t pairSlots(uint64_t key) {
    return key >> 1;
}

// First-order step of q' = q + dt/2 * spin * q. The spin multiplies from the left because the
// angular velocity is given about world axes. The sum is no longer of unit length, hence the
// normalisation; a body without spin gets its rotation back unchanged to the bit.
Quat integrateRotation(const Quat& q, const Vec3& angularVelocity, float dt) {
    if (angularVelocity == Vec3(0.0f)) return q;
    const Quat spin(0.0f, angularVelocity.x, angularVelocity.y, angularVelocity.z);
    const Quat next = q + (spin * q) * (0.5f * dt);
    return glm::normalize(next);
}

// colliderShape returns a reference, so its fallback for a stale handle has to be an object that
// outlives the call.
const Shape kNoShape{};

}  // namespace

CollisionWorld::CollisionWorld(const PhysicsSettings& settings)
    : _settings(settings), _grid(settings.cellSize) {
    // The array has no initial value of its own; all ones makes every layer meet every other,
    // itself included.
    _layerMasks.fill(0xFFFFFFFFu);
}

void CollisionWorld::setSettings(const PhysicsSettings& settings) {
    _settings = settings;
}

CollisionWorld::Collider* CollisionWorld::liveCollider(ColliderHandle h, const char* operation) {
    return const_cast<Collider*>(static_cast<const CollisionWorld*>(this)->liveCollider(h, operation));
}

// A slot counts only if it is live and the generation matches: after slot 3 of generation 0 is
// destroyed and reused, the new handle is {3, 1} and {3, 0} fails. The pointer refers into
// _colliders and dies when createCollider grows that vector.
const CollisionWorld::Collider* CollisionWorld::liveCollider(ColliderHandle h, const char* operation) const {
    if (h.index < _colliders.size()) {
        const Collider& c = _colliders[h.index];
        if (c.live && _generations[h.index] == h.generation) return &c;
    }
    reportMisuse(operation, "unknown or destroyed collider");
    return nullptr;
}

CollisionWorld::Body* CollisionWorld::liveBody(BodyHandle h, const char* operation) {
    return const_cast<Body*>(static_cast<const CollisionWorld*>(this)->liveBody(h, operation));
}

const CollisionWorld::Body* CollisionWorld::liveBody(BodyHandle h, const char* operation) const {
    if (h.index < _bodies.size()) {
        const Body& b = _bodies[h.index];
        if (b.live && b.generation == h.generation) return &b;
    }
    reportMisuse(operation, "unknown or destroyed body");
    return nullptr;
}

// Layers index _layerMasks and serve as shift counts on 32-bit masks, so a value outside 0..31 has
// to be stopped before it is stored or used.
bool CollisionWorld::checkLayer(int layer, const char* operation) const {
    if (layer >= 0 && layer < 32) return true;
    reportMisuse(operation, ("layer " + std::to_string(layer) + " is outside 0..31").c_str());
    return false;
}

// The same test as liveCollider without the log line, for callers to whom a stale handle is an
// ordinary answer.
bool CollisionWorld::isValid(ColliderHandle h) const {
    return h.index < _colliders.size() && _colliders[h.index].live && _generations[h.index] == h.generation;
}

bool CollisionWorld::isValid(BodyHandle h) const {
    return h.index < _bodies.size() && _bodies[h.index].live && _bodies[h.index].generation == h.generation;
}

// Brings the grid entry in line with _shapes, inserting it if absent. A disabled collider is
// skipped: its shape is still stored, and setEnabled calls here to insert it as it then stands. An
// update passes no filter, so changes of layer or body go through setFilter instead.
void CollisionWorld::refreshProxy(uint32_t slot) {
    const Collider& c = _colliders[slot];
    if (!inGrid(c)) return;
    const Shape& shape = _shapes[slot];
    ProxySphere sphere;
    // Shapes of other kinds keep the default ProxySphere; overlapSphere takes a negative radius as
    // the sign that it must test the full shape.
    if (shape.kind == ShapeKind::Sphere) sphere = ProxySphere{shape.center, shape.radius};
    if (_grid.contains(slot)) {
        _grid.update(slot, shapeAabb(shape), sphere);
    } else {
        _grid.insert(slot, shapeAabb(shape), filterOf(c), sphere);
    }
}

// The third field marks a collider without a body as passive, so the filter has to be worked out
// again whenever the layer, the layer's mask or the attachment changes.
ProxyFilter CollisionWorld::filterOf(const Collider& c) const {
    return ProxyFilter{1u << c.layer, _layerMasks[c.layer], c.body == kNoBody};
}

void CollisionWorld::bodyChanged(uint32_t slot) {
    if (_grid.contains(slot)) _grid.setFilter(slot, filterOf(_colliders[slot]));
}

ColliderHandle CollisionWorld::createCollider(const ColliderDesc& desc) {
    if (!desc.shape.isValid()) {
        reportMisuse("createCollider", "the shape has a negative or non-finite size or position");
        return ColliderHandle{};
    }
    if (!checkLayer(desc.layer, "createCollider")) return ColliderHandle{};
    if (desc.body.valid() && !liveBody(desc.body, "createCollider")) return ColliderHandle{};

    uint32_t slot;
    if (!_freeColliders.empty()) {
        slot = _freeColliders.back();
        _freeColliders.pop_back();
    } else {
        slot = uint32_t(_colliders.size());
        _colliders.emplace_back();
        _generations.push_back(0);
        _ages.push_back(0);
        _shapes.emplace_back();
        _userIds.emplace_back();
    }
    Collider& c = _colliders[slot];
    c.live = true;
    c.enabled = desc.enabled;
    c.trigger = desc.trigger;
    c.layer = uint8_t(desc.layer);
    _userIds[slot] = desc.userId;
    _ages[slot] = _nextAge++;
    ++_rosterChanges;
    c.body = kNoBody;
    _shapes[slot] = desc.shape;
    ++_liveColliders;
    refreshProxy(slot);
    if (desc.body.valid()) attachBody(ColliderHandle{slot, _generations[slot]}, desc.body);
    return ColliderHandle{slot, _generations[slot]};
}

void CollisionWorld::detachFromBody(uint32_t slot) {
    Collider& c = _colliders[slot];
    if (c.body == kNoBody) return;
    std::vector<uint32_t>& list = _bodies[c.body].colliders;
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    // Cleared before bodyChanged, because filterOf reads this field to decide whether the collider
    // is passive.
    c.body = kNoBody;
    bodyChanged(slot);
}

void CollisionWorld::forget(uint32_t slot) {
    Collider& c = _colliders[slot];
    // The flag also keeps a slot from being listed twice, for example when a collider is disabled
    // and then destroyed between two steps.
    if (c.forgetPairs) return;
    c.forgetPairs = true;
    _forgotten.push_back(slot);
}

void CollisionWorld::destroyCollider(ColliderHandle h) {
    Collider* c = liveCollider(h, "destroyCollider");
    if (!c) return;
    if (_grid.contains(h.index)) _grid.remove(h.index);
    detachFromBody(h.index);
    c->live = false;
    c->enabled = false;
    ++_generations[h.index];
    forget(h.index);
    _freeColliders.push_back(h.index);
    --_liveColliders;
    ++_rosterChanges;
}

void CollisionWorld::setColliderShape(ColliderHandle h, const Shape& shape) {
    if (!liveCollider(h, "setColliderShape")) return;
    if (!shape.isValid()) {
        reportMisuse("setColliderShape", "the shape has a negative or non-finite size or position");
        return;
    }
    _shapes[h.index] = shape;
    refreshProxy(h.index);
}

void CollisionWorld::setEnabled(ColliderHandle h, bool enabled) {
    Collider* c = liveCollider(h, "setEnabled");
    // The early return on an unchanged state also protects the removal below: a live collider has
    // a grid entry exactly while it is enabled, so getting past this line with enabled false means
    // there is an entry to remove.
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (enabled) {
        refreshProxy(h.index);
        return;
    }
    _grid.remove(h.index);
    forget(h.index);
}

void CollisionWorld::setTrigger(ColliderHandle h, bool trigger) {
    Collider* c = liveCollider(h, "setTrigger");
    if (c == nullptr || c->trigger == trigger) return;
    c->trigger = trigger;
    // Sphere query indexes store the trigger flag but the grid does not, so this count is what
    // makes queryIndexFor see an index as out of date. The pair kinds follow at the next step.
    ++_triggerChanges;
}

void CollisionWorld::setLayer(ColliderHandle h, int layer) {
    Collider* c = liveCollider(h, "setLayer");
    if (!c || !checkLayer(layer, "setLayer")) return;
    c->layer = uint8_t(layer);
    if (inGrid(*c)) _grid.setFilter(h.index, filterOf(*c));
}

void CollisionWorld::attachBody(ColliderHandle h, BodyHandle body) {
    if (!liveCollider(h, "attachBody")) return;
    if (body.valid() && !liveBody(body, "attachBody")) return;
    // Handles and colliders use the same value for "none", so this also covers detaching a
    // collider that has no body.
    if (_colliders[h.index].body == body.index) return;
    detachFromBody(h.index);
    if (!body.valid()) return;
    _colliders[h.index].body = body.index;
    bodyChanged(h.index);
    std::vector<uint32_t>& list = _bodies[body.index].colliders;
    // Keeps the list in ascending slot order, so the order in which contacts are resolved does not
    // depend on the order of attachment.
    list.insert(std::lower_bound(list.begin(), list.end(), h.index), h.index);
}

const Shape& CollisionWorld::colliderShape(ColliderHandle h) const {
    return liveCollider(h, "colliderShape") ? _shapes[h.index] : kNoShape;
}

Bounds CollisionWorld::colliderBounds(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "colliderBounds");
    return c ? shapeAabb(_shapes[h.index]).toBounds() : Bounds{};
}

bool CollisionWorld::isEnabled(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "isEnabled");
    return c && c->enabled;
}

bool CollisionWorld::isTrigger(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "isTrigger");
    return c && c->trigger;
}

int CollisionWorld::layer(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "layer");
    return c ? c->layer : 0;
}

uint64_t CollisionWorld::userId(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "userId");
    return c ? _userIds[h.index] : 0;
}

BodyHandle CollisionWorld::bodyOf(ColliderHandle h) const {
    const Collider* c = liveCollider(h, "bodyOf");
    if (!c || c->body == kNoBody) return BodyHandle{};
    return BodyHandle{c->body, _bodies[c->body].generation};
}

BodyHandle CollisionWorld::createBody(const BodyDesc& desc) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(desc.mass > 0.0f) || !std::isfinite(desc.mass)) {
        reportMisuse("createBody", "the mass must be positive and finite");
        return BodyHandle{};
    }
    if (!isFinite(desc.position) || !isFinite(desc.rotation) || !isFinite(desc.velocity) ||
        !isFinite(desc.angularVelocity)) {
        reportMisuse("createBody", "the pose and velocities must be finite");
        return BodyHandle{};
    }
    uint32_t slot;
    if (!_freeBodies.empty()) {
        slot = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        slot = uint32_t(_bodies.size());
        _bodies.emplace_back();
    }
    Body& b = _bodies[slot];
    b.live = true;
    b.position = desc.position;
    b.rotation = glm::normalize(desc.rotation);
    b.mass = desc.mass;
    b.kinematic = desc.kinematic;
    b.useGravity = desc.useGravity;
    b.velocity = desc.kinematic ? Vec3(0.0f) : desc.velocity;
    b.angularVelocity = desc.kinematic ? Vec3(0.0f) : desc.angularVelocity;
    b.force = Vec3(0.0f);
    b.colliders.clear();
    // The generation is not reset on reuse; destroyBody raised it, which is what separates this
    // handle from those of the slot's earlier body.
    return BodyHandle{slot, b.generation};
}

void CollisionWorld::destroyBody(BodyHandle h) {
    Body* b = liveBody(h, "destroyBody");
    if (!b) return;
    // Clears the links directly instead of calling detachFromBody, which would erase from the very
    // list being walked. The pairs are not forgotten, so those that no longer qualify without the
    // body end with events at the next step.
    for (const uint32_t slot : b->colliders) {
        _colliders[slot].body = kNoBody;
        bodyChanged(slot);
    }
    b->colliders.clear();
    b->live = false;
    ++b->generation;
    _freeBodies.push_back(h.index);
}

// Shapes carry no offset from the body: each is moved by the change from the old pose to the new
// one. The stored pose must therefore be overwritten only after the loop. Each shape's grid entry
// is refreshed as it moves, while the body's collider list is left alone, so callers may call this
// while walking that list.
void CollisionWorld::moveBody(uint32_t body, const Vec3& position, const Quat& rotation) {
    Body& b = _bodies[body];
    for (const uint32_t slot : b.colliders) {
        _shapes[slot] = moveShapeWithBody(_shapes[slot], b.position, b.rotation, position, rotation);
        refreshProxy(slot);
    }
    b.position = position;
    b.rotation = rotation;
}

void CollisionWorld::setBodyPose(BodyHandle h, const Vec3& position, const Quat& rotation) {
    if (!liveBody(h, "setBodyPose")) return;
    // A rotation of zero length has no direction to normalise, so it is refused before moveBody
    // can apply it to the shapes.
    if (!isFinite(position) || !isFinite(rotation) || glm::dot(rotation, rotation) <= 0.0f) {
        reportMisuse("setBodyPose", "the pose must be finite with a non-zero rotation");
        return;
    }
    moveBody(h.index, position, glm::normalize(rotation));
}

void CollisionWorld::setKinematic(BodyHandle h, bool kinematic) {
    Body* b = liveBody(h, "setKinematic");
    if (!b) return;
    b->kinematic = kinematic;
    // Whoever moves a kinematic body moves it by pose; it carries no physics motion.
    if (kinematic) {
        b->velocity = Vec3(0.0f);
        b->angularVelocity = Vec3(0.0f);
        b->force = Vec3(0.0f);
    }
}

void CollisionWorld::setMass(BodyHandle h, float mass) {
    Body* b = liveBody(h, "setMass");
    if (!b) return;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        reportMisuse("setMass", "the mass must be positive and finite");
        return;
    }
    b->mass = mass;
}

void CollisionWorld::setUseGravity(BodyHandle h, bool useGravity) {
    if (Body* b = liveBody(h, "setUseGravity")) b->useGravity = useGravity;
}

void CollisionWorld::setVelocity(BodyHandle h, const Vec3& velocity) {
    Body* b = liveBody(h, "setVelocity");
    if (!b) return;
    if (!isFinite(velocity)) {
        reportMisuse("setVelocity", "the velocity must be finite");
        return;
    }
    b->velocity = velocity;
}

void CollisionWorld::setAngularVelocity(BodyHandle h, const Vec3& angularVelocity) {
    Body* b = liveBody(h, "setAngularVelocity");
    if (!b) return;
    if (!isFinite(angularVelocity)) {
        reportMisuse("setAngularVelocity", "the angular velocity must be finite");
        return;
    }
    b->angularVelocity = angularVelocity;
}

void CollisionWorld::addForce(BodyHandle h, const Vec3& force) {
    Body* b = liveBody(h, "addForce");
    if (!b) return;
    if (!isFinite(force)) {
        reportMisuse("addForce", "the force must be finite");
        return;
    }
    b->force += force;
}

Vec3 CollisionWorld::bodyPosition(BodyHandle h) const {
    const Body* b = liveBody(h, "bodyPosition");
    return b ? b->position : Vec3(0.0f);
}

Quat CollisionWorld::bodyRotation(BodyHandle h) const {
    const Body* b = liveBody(h, "bodyRotation");
    return b ? b->rotation : Quat(1, 0, 0, 0);
}

Vec3 CollisionWorld::velocity(BodyHandle h) const {
    const Body* b = liveBody(h, "velocity");
    return b ? b->velocity : Vec3(0.0f);
}

Vec3 CollisionWorld::angularVelocity(BodyHandle h) const {
    const Body* b = liveBody(h, "angularVelocity");
    return b ? b->angularVelocity : Vec3(0.0f);
}

bool CollisionWorld::isKinematic(BodyHandle h) const {
    const Body* b = liveBody(h, "isKinematic");
    return b && b->kinematic;
}

float CollisionWorld::mass(BodyHandle h) const {
    const Body* b = liveBody(h, "mass");
    return b ? b->mass : 0.0f;
}

void CollisionWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    if (!checkLayer(layerA, "setLayersCollide") || !checkLayer(layerB, "setLayersCollide")) return;
    // Both masks change together to keep the relation symmetric: for layers 2 and 5 that is bit 5
    // of mask 2 and bit 2 of mask 5.
    if (collide) {
        _layerMasks[layerA] |= 1u << layerB;
        _layerMasks[layerB] |= 1u << layerA;
    } else {
        _layerMasks[layerA] &= ~(1u << layerB);
        _layerMasks[layerB] &= ~(1u << layerA);
    }
    // Grid entries hold a copy of the mask, so those on either layer are given the new one.
    // Disabled colliders have no entry and receive it from refreshProxy when enabled.
    for (uint32_t slot = 0; slot < _colliders.size(); ++slot) {
        const Collider& c = _colliders[slot];
        if (inGrid(c) && (c.layer == layerA || c.layer == layerB)) _grid.setFilter(slot, filterOf(c));
    }
}

bool CollisionWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return ((_layerMasks[layerA] >> layerB) & 1u) != 0;
}

// Number of parts to cut a step into so that the body does not jump over thin obstacles. At speed
// 30 and dt 0.02 it travels 0.6; with a thinnest solid collider of 0.25 that is 2.4, rounded up to
// 3. Triggers and disabled colliders do not count. The maxSubsteps limit wins over the thickness.
int CollisionWorld::substepsFor(const Body& body, float dt) const {
    float thickness = std::numeric_limits<float>::infinity();
    for (const uint32_t slot : body.colliders) {
        const Collider& c = _colliders[slot];
        if (c.enabled && !c.trigger) thickness = std::min(thickness, shapeThickness(_shapes[slot]));
    }
    // No solid collider leaves the thickness infinite, and a zero thickness would divide by zero;
    // both take a single step.
    if (!(thickness > 0.0f) || !std::isfinite(thickness)) return 1;
    const float travel = glm::length(body.velocity) * dt;
    const float steps = std::ceil(travel / thickness);
    // The bound of 1e6 comes before the cast because converting a float too large for int is
    // undefined, and the lower limit of 1 on maxSubsteps keeps the range given to clamp in order.
    return std::clamp(int(std::min(steps, 1e6f)), 1, std::max(_settings.maxSubsteps, 1));
}

void CollisionWorld::integrateBody(uint32_t body, float dt) {
    Body& b = _bodies[body];
    const Vec3 gravity = b.useGravity ? _settings.gravity : Vec3(0.0f);
    // Velocity is advanced before position, and the substep count is taken from the new velocity.
    // With the default gravity and dt 0.02 the fall speed grows by 0.1962 per step.
    b.velocity += (gravity + b.force / b.mass) * dt;
    b.force = Vec3(0.0f);

    const int substeps = substepsFor(b, dt);
    const float h = dt / float(substeps);
    bool touched = false;
    for (int i = 0; i < substeps; ++i) {
        // Reads the velocity afresh each time, so a bounce or slide found in one substep already
        // steers the next.
        moveBody(body, b.position + b.velocity * h, integrateRotation(b.rotation, b.angularVelocity, h));
        // The call stands on the left of || on purpose: the other way round, the first contact
        // would short-circuit it and later substeps would go unresolved.
        touched = resolveStaticContacts(body) || touched;
    }
    // Applied once per step, not per substep, so the loss does not depend on speed. With the
    // default of 5 and dt 0.02 the factor is 0.9; from dt 0.2 upwards it is 0 and never turns
    // negative, which would reverse the spin.
    if (touched) b.angularVelocity *= std::max(0.0f, 1.0f - _settings.contactSpinDamping * dt);
}

// Pushes the body out of static and kinematic colliders and corrects its velocity, repeating
// because leaving one collider can press it into another. It stops after a pass that moved nothing
// or after solverIterations passes. The other side counts as standing still, even when it is a
// kinematic body. Returns whether there was any contact at all, including ones too shallow to
// push.
bool CollisionWorld::resolveStaticContacts(uint32_t body) {
    Body& b = _bodies[body];
    bool touched = false;
    for (int iteration = 0; iteration < std::max(_settings.solverIterations, 1); ++iteration) {
        bool moved = false;
        for (const uint32_t slot : b.colliders) {
            const Collider& c = _colliders[slot];
            if (!inGrid(c) || c.trigger) continue;
            // Candidates are copied out before being handled because moveBody updates the grid,
            // which must not happen in the middle of its query. Each contact is then computed from
            // the current shapes, so earlier pushes are taken into account.
            _candidates.clear();
            _grid.query(_grid.bounds(slot), _layerMasks[c.layer],
                        [&](uint32_t other) { _candidates.push_back(other); });
            for (const uint32_t other : _candidates) {
                const Collider& o = _colliders[other];
                if (o.trigger || o.body == body || isDynamic(o.body)) continue;
                const std::optional<ShapeContact> contact = shapeContact(_shapes[slot], _shapes[other]);
                if (!contact) continue;
                touched = true;
                const Vec3 n = contact->normal;
                // The contact normal points from the other collider towards this body. With a
                // depth of 0.05 and a slop of 0.001 the body moves by 0.049, and the remaining
                // overlap keeps a resting contact detectable.
                if (contact->depth > _settings.contactSlop) {
                    moveBody(body, b.position + n * (contact->depth - _settings.contactSlop), b.rotation);
                    moved = true;
                }
                const float vn = glm::dot(b.velocity, n);
                // The body is already parting from the surface or sliding along it. Since the
                // response below leaves no approach speed along this normal, the check also keeps
                // later passes from applying the same bounce twice.
                if (vn >= 0.0f) continue;
                const float bounce = -vn > _settings.restitutionThreshold ? _settings.restitution : 0.0f;
                // Change of speed along the normal, per unit of mass. With the default settings,
                // vn = -5 exceeds the threshold of 1 and gives 1.2 * 5 = 6, so the body leaves at
                // 1. For vn = -0.5 there is no bounce: the result is 0.5 and the normal speed
                // becomes 0.
                const float impulse = -(1.0f + bounce) * vn;
                const Vec3 normalPart = n * (vn + impulse);
                const Vec3 tangent = b.velocity - n * vn;
                const float speed = glm::length(tangent);
                // Friction takes away at most friction * impulse of sliding speed and cannot
                // reverse it. With an impulse of 6 and friction 0.5, a slide of 4 loses 3 and
                // keeps a quarter. The test for zero speed avoids dividing by it.
                const float kept =
                    speed > 0.0f ? std::max(0.0f, speed - _settings.friction * impulse) / speed : 0.0f;
                b.velocity = normalPart + tangent * kept;
            }
        }
        if (!moved) break;
    }
    return touched;
}

// A single pass over overlapping dynamic bodies, run after all of them have moved. It shares out
// the push and the impulse by inverse mass and applies no friction. A body pushed into a wall here
// is pushed out again in the next step's static pass.
void CollisionWorld::separateDynamicBodies() {
    for (uint32_t body = 0; body < _bodies.size(); ++body) {
        if (!_bodies[body].live || _bodies[body].kinematic) continue;
        for (const uint32_t slot : _bodies[body].colliders) {
            const Collider& c = _colliders[slot];
            if (!inGrid(c) || c.trigger) continue;
            _candidates.clear();
            _grid.query(_grid.bounds(slot), _layerMasks[c.layer],
                        [&](uint32_t other) { _candidates.push_back(other); });
            for (const uint32_t other : _candidates) {
                const Collider& o = _colliders[other];
                // Each pair of bodies once: from the lower body's side.
                if (o.trigger || !isDynamic(o.body) || o.body <= body) continue;
                const std::optional<ShapeContact> contact = shapeContact(_shapes[slot], _shapes[other]);
                if (!contact) continue;
                Body& a = _bodies[body];
                Body& b = _bodies[o.body];
                const float invA = 1.0f / a.mass;
                const float invB = 1.0f / b.mass;
                // The lighter body gives way more: with masses 1 and 3 the inverses are 1 and 1/3,
                // so the first takes 0.75 of the correction and the second 0.25.
                const float share = invA / (invA + invB);
                const Vec3 n = contact->normal;
                const float correction = std::max(contact->depth - _settings.contactSlop, 0.0f);
                if (correction > 0.0f) {
                    moveBody(body, a.position + n * (correction * share), a.rotation);
                    moveBody(o.body, b.position - n * (correction * (1.0f - share)), b.rotation);
                }
                const float vn = glm::dot(a.velocity - b.velocity, n);
                if (vn >= 0.0f) continue;
                const float bounce = -vn > _settings.restitutionThreshold ? _settings.restitution : 0.0f;
                // Impulse that leaves the pair parting at bounce times its approach speed. For
                // masses 1 and 3, vn = -2 and restitution 0.2, j = 2.4 / (4/3) = 1.8: one velocity
                // changes by 1.8, the other by 0.6, and the relative speed goes from -2 to 0.4.
                const float j = -(1.0f + bounce) * vn / (invA + invB);
                a.velocity += n * (j * invA);
                b.velocity -= n * (j * invB);
            }
        }
    }
}

void CollisionWorld::collectPairs() {
    _pairs.clear();
    _grid.findPairs([&](uint32_t a, uint32_t b) {
        const Collider& ca = _colliders[a];
        const Collider& cb = _colliders[b];
        if (ca.body != kNoBody && ca.body == cb.body) return;
        const bool bump = !ca.trigger && !cb.trigger;
        // A kinematic body is enough for a zone pair but not for a bump. These cheap tests come
        // before the exact shape test, as the grid proposes pairs that may not touch.
        if (bump ? !(isDynamic(ca.body) || isDynamic(cb.body)) : ca.body == kNoBody && cb.body == kNoBody)
            return;
        if (!shapesOverlap(_shapes[a], _shapes[b])) return;
        _pairs.push_back(pairKey(a, b, bump));
    });
    // emitEvents walks this list and the previous one side by side, which works only if both are
    // sorted.
    std::sort(_pairs.begin(), _pairs.end());
}

void CollisionWorld::emitEvents() {
    // Pairs of a disabled or destroyed collider end without an event.
    _previousPairs.erase(std::remove_if(_previousPairs.begin(), _previousPairs.end(),
                                        [&](uint64_t key) {
                                            return _colliders[pairLow(key)].forgetPairs ||
                                                   _colliders[pairHigh(key)].forgetPairs;
                                        }),
                         _previousPairs.end());
    // The flags are cleared only after the old pairs are filtered, and the new pairs are not
    // filtered at all. A collider that was disabled and enabled again between steps therefore gets
    // a fresh begin event.
    for (const uint32_t slot : _forgotten) _colliders[slot].forgetPairs = false;
    _forgotten.clear();

    auto emit = [&](uint64_t key, bool begins) {
        const uint32_t a = pairLow(key);
        const uint32_t b = pairHigh(key);
        ContactEventKind kind;
        if (pairIsBump(key)) {
            kind = begins ? ContactEventKind::BumpBegin : ContactEventKind::BumpEnd;
        } else {
            kind = begins ? ContactEventKind::ZoneEnter : ContactEventKind::ZoneExit;
        }
        // The current generations fit the old pairs as well: a slot whose generation changed since
        // the last step was marked by destroyCollider, and its pairs are already gone.
        _events.push_back(
            ContactEvent{kind, ColliderHandle{a, _generations[a]}, ColliderHandle{b, _generations[b]}});
    };
    size_t i = 0;
    size_t j = 0;
    // Merges the two sorted lists: a pair only in the old one ends, a pair only in the new one
    // begins, a pair in both is silent. From {(1,2), (1,4)} to {(1,4), (3,5)} this gives an end
    // for (1,2) and a begin for (3,5).
    while (i < _previousPairs.size() || j < _pairs.size()) {
        if (j == _pairs.size() ||
            (i < _previousPairs.size() && pairSlots(_previousPairs[i]) < pairSlots(_pairs[j]))) {
            emit(_previousPairs[i++], false);
        } else if (i == _previousPairs.size() || pairSlots(_pairs[j]) < pairSlots(_previousPairs[i])) {
            emit(_pairs[j++], true);
        } else {
            // Same slots but different keys means that the kind changed, as when setTrigger was
            // called on one side.
            if (_previousPairs[i] != _pairs[j]) {
                emit(_previousPairs[i], false);
                emit(_pairs[j], true);
            }
            ++i;
            ++j;
        }
    }
    // Keeps this step's pairs for the next comparison and hands the old buffer to collectPairs,
    // which clears and refills it.
    _previousPairs.swap(_pairs);
}

void CollisionWorld::step(float dt) {
    // Cleared before the check, so a refused time step reports no events. The previous pairs and
    // forget marks stay as they are for the next valid step.
    _events.clear();
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        reportMisuse("step", "the time step must be positive and finite");
        return;
    }
    for (uint32_t body = 0; body < _bodies.size(); ++body) {
        if (_bodies[body].live && !_bodies[body].kinematic) integrateBody(body, dt);
    }
    // Pairs are collected only after all pushing is done, so that events describe the final poses
    // of the step.
    separateDynamicBodies();
    collectPairs();
    emitEvents();
}

void CollisionWorld::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                   std::vector<ColliderHandle>& out, QueryTriggers triggers) {
    overlapSphereSlots(center, radius, layerMask, _queryIds, triggers);
    out.resize(_queryIds.size());
    for (size_t i = 0; i < _queryIds.size(); ++i) {
        out[i] = ColliderHandle{_queryIds[i], _generations[_queryIds[i]]};
    }
}

void CollisionWorld::overlapSphereSlots(const Vec3& center, float radius, uint32_t layerMask,
                                        std::vector<uint32_t>& out, QueryTriggers triggers) {
    out.clear();
    if (!isFinite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) {
        reportMisuse("overlapSphere", "the sphere must have a finite centre and a non-negative radius");
        return;
    }
    const Shape probe = Shape::sphere(center, radius);
    const bool skipTriggers = triggers == QueryTriggers::Ignore;
    SphereQueryIndex* index = SphereQueryIndex::answers(center, radius) ? queryIndexFor(layerMask) : nullptr;
    if (index != nullptr) {
        index->query(
            center, radius, skipTriggers, [&](uint32_t id) { return shapesOverlap(probe, _shapes[id]); },
            out);
    } else {
        const Aabb box{center - Vec3(radius), center + Vec3(radius)};
        _grid.querySorted(
            box, layerMask,
            [&](uint32_t id, const ProxySphere& sphere) {
                if (skipTriggers && _colliders[id].trigger) return false;
                if (sphere.radius < 0.0f) return shapesOverlap(probe, _shapes[id]);
                // The same arithmetic as overlapSphereSphere, so both paths agree to the bit.
                const Vec3 d = probe.center - sphere.center;
                const float r = probe.radius + sphere.radius;
                return glm::dot(d, d) <= r * r;
            },
            out);
    }
    putInCreationOrder(out);
}

// Slots are reused last-freed first, so their order follows everything the world saw before;
// the order of creation follows only what exists now and when it came. A scene that takes the
// same colliders in the same order (a level's sheep handed out again) then sees the same
// neighbours, whatever was played before it.
void CollisionWorld::putInCreationOrder(std::vector<uint32_t>& ids) {
    if (agesFollowSlots()) return;
    const auto older = [this](uint32_t a, uint32_t b) { return _ages[a] < _ages[b]; };
    if (std::is_sorted(ids.begin(), ids.end(), older)) return;
    // A neighbourhood is a few dozen colliders, most of them in order already.
    if (ids.size() <= 64) {
        for (size_t i = 1; i < ids.size(); ++i) {
            const uint32_t id = ids[i];
            size_t j = i;
            for (; j > 0 && older(id, ids[j - 1]); --j) ids[j] = ids[j - 1];
            ids[j] = id;
        }
        return;
    }
    std::sort(ids.begin(), ids.end(), older);
}

// A world whose slots were taken in turn, never reused out of turn, answers in slot order
// already: one pass over the slots after each change to the roster saves a pass over every
// query's hits.
bool CollisionWorld::agesFollowSlots() {
    if (_ageOrderCheckedAt == _rosterChanges) return _agesFollowSlots;
    _ageOrderCheckedAt = _rosterChanges;
    _agesFollowSlots = true;
    bool seen = false;
    uint64_t last = 0;
    for (size_t slot = 0; slot < _colliders.size(); ++slot) {
        if (!_colliders[slot].live) continue;
        if (seen && _ages[slot] < last) {
            _agesFollowSlots = false;
            break;
        }
        seen = true;
        last = _ages[slot];
    }
    return _agesFollowSlots;
}

SphereQueryIndex* CollisionWorld::queryIndexFor(uint32_t mask) {
    if (!_queryIndexEnabled) return nullptr;
    ++_queryCount;
    // One stamp for everything an index depends on; an index is current only while the stamp it
    // was built at equals this one.
    const uint64_t version = _grid.version() + _triggerChanges;
    QueryCache* cache = nullptr;
    for (QueryCache& c : _queryCaches) {
        if (c.used && c.mask == mask) cache = &c;
    }
    if (cache == nullptr) {
        // Evicts the least recently used entry. Unused entries have lastUse 0 while _queryCount is
        // at least 1 by now, so they are taken first.
        cache = &_queryCaches[0];
        for (QueryCache& c : _queryCaches) {
            if (c.lastUse < cache->lastUse) cache = &c;
        }
        cache->used = true;
        cache->mask = mask;
        // The old index belongs to another mask. A stamp that the counters do not reach in
        // practice forces a rebuild and restarts the count of queries.
        cache->builtAt = cache->seenAt = ~uint64_t(0);
    }
    cache->lastUse = _queryCount;
    // An index found not worth using still counts as built, so it is not built again until the
    // world changes.
    if (cache->builtAt == version) return cache->index.worthUsing() ? &cache->index : nullptr;
    if (cache->seenAt != version) {
        cache->seenAt = version;
        cache->queriesSeen = 0;
    }
    // Rent before buying: scan the grid until the queries since the last change would have
    // paid for a rebuild, so that a world changing between every two queries costs at most
    // about twice what it did without the index.
    if (++cache->queriesSeen <= uint64_t(_grid.proxyCount()) / kProxiesPerQueryScan) return nullptr;
    SphereQueryIndex& index = cache->index;
    index.clear();
    _grid.visitProxies(mask, [&](uint32_t id, const Aabb& box, const ProxySphere& sphere) {
        index.add(id, box, sphere, _colliders[id].trigger);
    });
    index.finish();
    cache->builtAt = version;
    return index.worthUsing() ? &index : nullptr;
}

std::optional<RaycastHit> CollisionWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, uint32_t layerMask,
                                                  QueryTriggers triggers) {
    const float length = glm::length(direction);
    // An infinite maxDistance is accepted, only NaN is refused. A negative one is no misuse either
    // and simply finds nothing.
    if (!isFinite(origin) || !(length > 0.0f) || !std::isfinite(length) || std::isnan(maxDistance)) {
        reportMisuse("raycast", "the ray needs a finite origin, a non-zero direction and a distance");
        return std::nullopt;
    }
    if (maxDistance < 0.0f) return std::nullopt;
    // With unit length, distances along the ray are in world units whatever the length of the
    // caller's vector.
    const Vec3 dir = direction / length;
    const bool skipTriggers = triggers == QueryTriggers::Ignore;
    std::optional<RaycastHit> best;
    uint32_t bestSlot = 0;
    // Each visit returns the distance that still matters: the best hit so far, or maxDistance
    // before there is one.
    _grid.queryRay(origin, dir, maxDistance, layerMask, [&](uint32_t id) {
        const float limit = best ? best->distance : maxDistance;
        const Collider& c = _colliders[id];
        if (skipTriggers && c.trigger) return limit;
        const std::optional<ShapeRayHit> hit = raycastShape(_shapes[id], origin, dir, limit);
        if (!hit) return limit;
        // On equal distances the lower slot wins, so the answer does not depend on the order of
        // visits: slots 7 and 4 both hit at distance 3 give slot 4 either way.
        if (best && (hit->distance > best->distance || (hit->distance == best->distance && id >= bestSlot))) {
            return limit;
        }
        best = RaycastHit{ColliderHandle{id, _generations[id]}, hit->distance, origin + dir * hit->distance,
                          hit->normal};
        bestSlot = id;
        return hit->distance;
    });
    return best;
}
