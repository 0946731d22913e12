#pragma once
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/scene_service.h"
#include "platform/physics/collision_world.h"

class Collider;
class Component;
class PhysicsBody;
class Scene;
class SceneNode;

struct PhysicsHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
};

// The physics of a scene: live colliders and bodies in a collision world, stepped at every
// fixed step after the components' physicsTick, with zone and bump events delivered to the
// components of both nodes.
//
// Queries see the colliders as of the last fixed step (or the last syncTransforms), the way
// engines keep their physics state apart from the transforms between steps.
class PhysicsWorld : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);

    // Replaces `out` with the colliders on `mask` that overlap the sphere, in the order of
    // their creation in the world.
    void overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                       QueryTriggers triggers = QueryTriggers::Include);
    // The same query, giving the colliders' nodes (a node with two such colliders comes twice).
    void overlapSphereNodes(const Vec3& center, float radius, LayerMask mask, std::vector<SceneNode*>& out,
                            QueryTriggers triggers = QueryTriggers::Include);
    // The node of the collider a query of world() returned, or nullptr when that collider is not
    // one of this world's components (or has left). A handle names one collider for good, so a
    // caller may remember the answer per handle.
    SceneNode* nodeOf(ColliderHandle h) const {
        if (h.index >= _nodes.size() || _generations[h.index] != h.generation) return nullptr;
        return _nodes[h.index];
    }
    std::optional<PhysicsHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      LayerMask mask, QueryTriggers triggers = QueryTriggers::Include);
    void setLayersCollide(int layerA, int layerB, bool collide) {
        _world.setLayersCollide(layerA, layerB, collide);
    }
    // Pushes every collider's and kinematic body's current pose into the world now.
    void syncTransforms();

    CollisionWorld& world() { return _world; }
    void onFixedStep(float dt) override;

    // Used by the components.
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(PhysicsBody& body);
    void remove(PhysicsBody& body);
    void addForce(PhysicsBody& body, const Vec3& force);
    void setKinematic(PhysicsBody& body, bool kinematic);
    Vec3 velocity(const PhysicsBody& body) const;
    void setVelocity(PhysicsBody& body, const Vec3& velocity);

private:
    Collider* colliderAt(ColliderHandle h) const;
    bool movedByWorld(const Collider& c) const;
    void pushCollider(Collider& c);
    void pullBodies();
    void deliver(const ContactEvent& event);
    void forgetBodyOf(const Collider& c, uint32_t slot);
    // Colliders on the body's node or below that joined the world before the body existed.
    void adoptColliders(PhysicsBody& b, const SceneNode& n);

    CollisionWorld _world;
    std::vector<Collider*> _colliders;  // by slot
    // By slot too, apart from the colliders: a query maps every handle it finds, and reading
    // these dense arrays instead of each collider saves a cache miss per hit.
    std::vector<uint32_t> _generations;
    std::vector<SceneNode*> _nodes;
    std::vector<PhysicsBody*> _bodies;  // by slot
    // The slots of the colliders in the world that belong to each body, whether or not the body
    // is in the world yet, so that a body joining finds its colliders without a scan of all.
    std::unordered_map<const PhysicsBody*, std::vector<uint32_t>> _collidersByBody;
    std::vector<ColliderHandle> _handles;
    std::vector<ContactEvent> _events;
    std::vector<Component*> _receivers;
};
