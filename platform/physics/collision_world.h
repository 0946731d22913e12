#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/physics/broad_phase_grid.h"
#include "platform/physics/physics_shapes.h"
#include "platform/physics/sphere_query_index.h"

// A slot index plus the generation of the slot when the handle was made, so that a handle
// kept past a destroy is recognised as stale when its slot is reused. Handles order by slot.
struct ColliderHandle {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t index = kNone;
    uint32_t generation = 0;

    bool valid() const { return index != kNone; }
    friend bool operator==(const ColliderHandle& a, const ColliderHandle& b) {
        return a.index == b.index && a.generation == b.generation;
    }
    friend bool operator!=(const ColliderHandle& a, const ColliderHandle& b) { return !(a == b); }
    friend bool operator<(const ColliderHandle& a, const ColliderHandle& b) { return a.index < b.index; }
};

struct BodyHandle {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t index = kNone;
    uint32_t generation = 0;

    bool valid() const { return index != kNone; }
    friend bool operator==(const BodyHandle& a, const BodyHandle& b) {
        return a.index == b.index && a.generation == b.generation;
    }
    friend bool operator!=(const BodyHandle& a, const BodyHandle& b) { return !(a == b); }
};

struct ColliderDesc {
    Shape shape;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    // Whatever the owner needs to find its component again; the world only stores it.
    uint64_t userId = 0;
    BodyHandle body;
};

struct BodyDesc {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    Vec3 velocity{0, 0, 0};
    // Radians per second about the world axes.
    Vec3 angularVelocity{0, 0, 0};
};

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    // Fraction of the approach speed that a body keeps, bouncing off a surface.
    float restitution = 0.2f;
    // Slower impacts do not bounce, which lets resting bodies settle instead of jittering.
    float restitutionThreshold = 1.0f;
    // Coulomb friction between a dynamic body and what it rests on or slides along.
    float friction = 0.5f;
    // Bodies are left this deep in what they rest on, so a resting contact stays a contact.
    float contactSlop = 0.001f;
    int solverIterations = 4;
    // The fraction of its spin a body loses per second while it touches something.
    float contactSpinDamping = 5.0f;
    int maxSubsteps = 16;
    // The finest cells of the broad phase: about twice the diameter of the commonest collider
    // (an agent's) measured fastest.
    float cellSize = 2.0f;
};

enum class QueryTriggers : uint8_t { Include, Ignore };

struct RaycastHit {
    ColliderHandle collider;
    float distance = 0.0f;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
};

enum class ContactEventKind : uint8_t { ZoneEnter, ZoneExit, BumpBegin, BumpEnd };

// `a` has the lower slot; the owner delivers the event to both sides.
struct ContactEvent {
    ContactEventKind kind;
    ColliderHandle a;
    ColliderHandle b;
};

// The physics of one scene, free of scene nodes: colliders hold world-space shapes that
// their owner pushes every fixed step, bodies move the colliders attached to them.
//
// Dynamic bodies own their pose: a step integrates gravity and forces, then pushes the body
// out of the static colliders and kinematic bodies it entered, along the contact normal,
// with a little bounce and Coulomb friction, so that it comes to rest on the ground (sunk
// `contactSlop` into it) and slides along walls. Fast bodies take substeps no longer than
// their thinnest collider. Contacts do not turn bodies; a given spin is integrated and dies
// down while the body touches something. Dynamic bodies only push each other apart. The
// owner reads the pose back after the step; kinematic bodies are moved by setBodyPose.
//
// Pairs and events. After each step the world collects the overlapping pairs of enabled
// colliders on layers that collide and compares them with the last step's:
// - a zone pair has a trigger on at least one side and a body on at least one side;
// - a bump pair has no trigger and a dynamic (non-kinematic) body on at least one side.
// Other overlaps make no events. Disabling or destroying a collider forgets its pairs
// without exit events; if it comes back still overlapping, that is a new enter.
//
// Misuse (a stale handle, a bad layer or size) logs one error line and changes nothing.
class CollisionWorld {
public:
    explicit CollisionWorld(const PhysicsSettings& settings = PhysicsSettings{});

    const PhysicsSettings& settings() const { return _settings; }
    // Takes effect from the next step; the grid keeps the cell size it was built with.
    void setSettings(const PhysicsSettings& settings);

    ColliderHandle createCollider(const ColliderDesc& desc);
    void destroyCollider(ColliderHandle h);
    bool isValid(ColliderHandle h) const;
    void setColliderShape(ColliderHandle h, const Shape& shape);
    void setEnabled(ColliderHandle h, bool enabled);
    void setTrigger(ColliderHandle h, bool trigger);
    void setLayer(ColliderHandle h, int layer);
    // An invalid body handle detaches the collider.
    void attachBody(ColliderHandle h, BodyHandle body);

    // Reads of a stale handle log an error and return a default.
    const Shape& colliderShape(ColliderHandle h) const;
    Bounds colliderBounds(ColliderHandle h) const;
    bool isEnabled(ColliderHandle h) const;
    bool isTrigger(ColliderHandle h) const;
    int layer(ColliderHandle h) const;
    uint64_t userId(ColliderHandle h) const;
    BodyHandle bodyOf(ColliderHandle h) const;
    int colliderCount() const { return _liveColliders; }

    BodyHandle createBody(const BodyDesc& desc);
    // Colliders attached to the body stay, detached.
    void destroyBody(BodyHandle h);
    bool isValid(BodyHandle h) const;
    // Moves the body and the colliders attached to it; velocities are kept.
    void setBodyPose(BodyHandle h, const Vec3& position, const Quat& rotation);
    // Becoming kinematic drops the body's velocities and pending force.
    void setKinematic(BodyHandle h, bool kinematic);
    void setMass(BodyHandle h, float mass);
    void setUseGravity(BodyHandle h, bool useGravity);
    void setVelocity(BodyHandle h, const Vec3& velocity);
    void setAngularVelocity(BodyHandle h, const Vec3& angularVelocity);
    // Plain force mode: the force is accumulated and accelerates the body by force / mass
    // over the next step only.
    void addForce(BodyHandle h, const Vec3& force);

    Vec3 bodyPosition(BodyHandle h) const;
    Quat bodyRotation(BodyHandle h) const;
    Vec3 velocity(BodyHandle h) const;
    Vec3 angularVelocity(BodyHandle h) const;
    bool isKinematic(BodyHandle h) const;
    float mass(BodyHandle h) const;

    // Layers collide with every layer until told otherwise; this filters pairs, events and
    // contacts, not queries (they take a layer mask). Turning off a pair of layers nothing
    // reacts to (sheep with sheep) also saves the step most of its work in a dense herd.
    void setLayersCollide(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // Moves the dynamic bodies, then refreshes the pairs and the events of this step.
    void step(float dt);
    // The events of the last step, ordered by (a, b) slot; for one pair whose kind changed,
    // the old kind's end comes before the new kind's begin.
    const std::vector<ContactEvent>& events() const { return _events; }

    // Replaces `out` with the enabled colliders on `layerMask` whose shapes overlap the
    // sphere, oldest first (in the order they were created).
    void overlapSphere(const Vec3& center, float radius, uint32_t layerMask, std::vector<ColliderHandle>& out,
                       QueryTriggers triggers = QueryTriggers::Include);
    // The same query answering slots rather than handles, for a caller that keeps what it
    // learns about each slot and drops it whenever rosterVersion() moves.
    void overlapSphereSlots(const Vec3& center, float radius, uint32_t layerMask, std::vector<uint32_t>& out,
                            QueryTriggers triggers = QueryTriggers::Include);
    // Changes whenever a collider is created or destroyed, so whenever a slot may have changed
    // hands.
    uint64_t rosterVersion() const { return _rosterChanges; }
    // The handle of the collider in `slot` now (stale if the slot is free).
    ColliderHandle handleAt(uint32_t slot) const {
        return slot < _generations.size() ? ColliderHandle{slot, _generations[slot]} : ColliderHandle{};
    }
    // Sphere queries are answered from an index of the mask's colliders, rebuilt after the
    // world changed once enough queries came to pay for it; turned off, every query scans the
    // broad phase grid. Both give the same results; the switch is there to compare them.
    void setQueryIndexEnabled(bool enabled) { _queryIndexEnabled = enabled; }
    // The nearest enabled collider on `layerMask` that the ray enters within maxDistance; on
    // equal distances the lower handle. A collider the ray starts inside is not hit.
    // `direction` need not be unit length but must not be zero.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      uint32_t layerMask, QueryTriggers triggers = QueryTriggers::Include);

private:
    static constexpr uint32_t kNoBody = 0xFFFFFFFFu;

    struct Collider {
        uint32_t body = kNoBody;
        uint8_t layer = 0;
        bool trigger = false;
        bool enabled = false;
        bool live = false;
        // Set by disable and destroy: the last step's pairs with this slot end silently.
        bool forgetPairs = false;
    };
    struct Body {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 velocity{0, 0, 0};
        Vec3 angularVelocity{0, 0, 0};
        Vec3 force{0, 0, 0};
        float mass = 1.0f;
        uint32_t generation = 0;
        bool kinematic = false;
        bool useGravity = true;
        bool live = false;
        std::vector<uint32_t> colliders;
    };

    Collider* liveCollider(ColliderHandle h, const char* operation);
    const Collider* liveCollider(ColliderHandle h, const char* operation) const;
    Body* liveBody(BodyHandle h, const char* operation);
    const Body* liveBody(BodyHandle h, const char* operation) const;
    bool checkLayer(int layer, const char* operation) const;
    bool inGrid(const Collider& c) const { return c.live && c.enabled; }
    // The collider's layer and the layers it meets, for the grid.
    ProxyFilter filterOf(const Collider& c) const;
    // A collider gained or lost its body: whether it is passive in the grid follows.
    void bodyChanged(uint32_t slot);
    void refreshProxy(uint32_t slot);
    void detachFromBody(uint32_t slot);
    void forget(uint32_t slot);
    bool isDynamic(uint32_t body) const { return body != kNoBody && !_bodies[body].kinematic; }

    void moveBody(uint32_t body, const Vec3& position, const Quat& rotation);
    void integrateBody(uint32_t body, float dt);
    bool resolveStaticContacts(uint32_t body);
    void separateDynamicBodies();
    int substepsFor(const Body& body, float dt) const;

    // The up-to-date index for `mask`, or null when this query should scan the grid.
    SphereQueryIndex* queryIndexFor(uint32_t mask);
    // Reorders a query's slots (found in ascending order) by the colliders' creation.
    void putInCreationOrder(std::vector<uint32_t>& ids);
    // Whether the live colliders' ages ascend with their slots, so that slot order is creation
    // order; worked out again after the roster changed.
    bool agesFollowSlots();

    void collectPairs();
    void emitEvents();

    PhysicsSettings _settings;
    BroadPhaseGrid _grid;
    // Parallel arrays by slot. A sphere collider's centre and radius travel with its grid
    // entry, so that the neighbour query tests its candidates without reading these.
    std::vector<Collider> _colliders;
    // Apart from the records: a query reads one for every collider it returns.
    std::vector<uint32_t> _generations;
    std::vector<Shape> _shapes;
    std::vector<uint64_t> _userIds;
    // When each slot's collider was created, counted in creations: what queries order by.
    std::vector<uint64_t> _ages;
    uint64_t _nextAge = 0;
    uint64_t _rosterChanges = 0;
    uint64_t _ageOrderCheckedAt = ~uint64_t(0);
    bool _agesFollowSlots = true;
    std::vector<uint32_t> _freeColliders;
    int _liveColliders = 0;
    std::vector<Body> _bodies;
    std::vector<uint32_t> _freeBodies;
    std::array<uint32_t, 32> _layerMasks;

    // Pair keys: (low slot << 33) | (high slot << 1) | 1 for bump, 0 for zone; sorted.
    std::vector<uint64_t> _pairs;
    std::vector<uint64_t> _previousPairs;
    std::vector<uint32_t> _forgotten;
    std::vector<ContactEvent> _events;

    // One or two masks are asked per frame; a few more are kept for the odd query.
    struct QueryCache {
        uint32_t mask = 0;
        bool used = false;
        // The world version the index was built at, and how many queries have come since
        // the world last changed (those pay for a rebuild).
        uint64_t builtAt = ~uint64_t(0);
        uint64_t seenAt = ~uint64_t(0);
        uint64_t queriesSeen = 0;
        uint64_t lastUse = 0;
        SphereQueryIndex index;
    };
    static constexpr size_t kQueryCaches = 4;
    std::array<QueryCache, kQueryCaches> _queryCaches;
    // Changes to what the index holds that the grid does not see.
    uint64_t _triggerChanges = 0;
    uint64_t _queryCount = 0;
    bool _queryIndexEnabled = true;
    std::vector<uint32_t> _queryIds;
    std::vector<uint32_t> _candidates;
};
