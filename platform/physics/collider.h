#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_shapes.h"

class PhysicsBody;
class PhysicsWorld;

// A collision volume on its node's layer. While the collider is live (enabled, node active) it
// takes part in the physics world; disabling it or deactivating its node drops its contacts
// without exit events. Triggers report zone enter and exit; solid colliders collide.
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);

    bool isTrigger = false;
    // Offset of the volume from the node, in the node's own space.
    Vec3 center{0, 0, 0};

    // The volume in world space, from the node's current pose.
    virtual Shape worldShape() const = 0;
    // The authored size of the volume (a sphere's radius in x, a box's size), so that the world
    // can tell a changed shape from one it already has.
    virtual Vec3 authoredSize() const = 0;
    Bounds worldBounds() const;
    // The body on this node or the nearest ancestor that moves this collider, if any.
    PhysicsBody* attachedBody() const;
    // Registered in the physics world.
    bool isRegistered() const { return _registered; }
    void setTrigger(bool trigger);

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    bool _registered = false;
    // The body found when the collider joined the world (attachedBody() searches the parents).
    // A body lives on this node or an ancestor, so it never outlives the collider's node.
    Ref<PhysicsBody> _body;
    uint32_t _handleIndex = 0;
    uint32_t _handleGeneration = 0;
    int _pushedLayer = -1;
    uint64_t _pushedStamp = 0;  // the node's pose stamp when the shape was last pushed
    Vec3 _pushedCenter{0, 0, 0};
    Vec3 _pushedSize{0, 0, 0};
    bool _pushedTrigger = false;
};

class SphereCollider : public Collider {
public:
    COMPONENT_CLONE(SphereCollider)
    float radius = 0.5f;
    // Scaled by the largest axis of the node's scale.
    Shape worldShape() const override;
    Vec3 authoredSize() const override { return Vec3(radius, 0, 0); }
};

class BoxCollider : public Collider {
public:
    COMPONENT_CLONE(BoxCollider)
    Vec3 size{1, 1, 1};
    Shape worldShape() const override;
    Vec3 authoredSize() const override { return size; }
};

// What a solid contact passes to onBump and onBumpEnd.
struct Collision {
    Collider* collider = nullptr;  // the other side
    Collider* thisCollider = nullptr;
    SceneNode& otherNode() const { return collider->node(); }
};
