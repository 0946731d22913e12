#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

namespace VelmoEngine::Scripts::Pooling {

class ObjectPool;

// Sits on a pooled template and so on each clone: measures the clone at each activation,
// returns it to its pool after LifeTime seconds, and finds its owner pool when a pool hands it
// out and again at its first frame.
class PoolableObject : public Component {
public:
    PoolableObject() = default;
    // A clone starts unbound and unmeasured; only the authored fields are copied.
    PoolableObject(const PoolableObject& other);
    COMPONENT_CLONE(PoolableObject)

    // Seconds after each activation at which the clone returns itself; 0 or less: never.
    float LifeTime = 0;
    // The name under which the clone looks up its owner pool, passed unchanged (also when empty).
    std::string PoolName;

    // World-space size of the node's bounds, measured at each activation.
    Vec3 Size() const { return _size; }
    ObjectPool* OwnerPool() const { return _objectPool; }

    // Back to the owner pool; does nothing while no pool is bound. Never destroys the node.
    virtual void Destroy();
    // Looks the owner pool up in the current registry by this node and PoolName; keeps the one
    // bound while there is no registry.
    void BindOwnerPool();
    void onActivate() override;
    void onDeactivate() override;
    void onBegin() override;

private:
    Vec3 _size{0, 0, 0};
    ObjectPool* _objectPool = nullptr;
};

}  // namespace VelmoEngine::Scripts::Pooling
