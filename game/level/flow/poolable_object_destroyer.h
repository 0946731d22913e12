#pragma once
#include "platform/core/component.h"

// A volume that sends back to its pool every pooled node that leaves it.
class PoolableObjectDestroyer : public Component {
public:
    COMPONENT_CLONE(PoolableObjectDestroyer)

    void onZoneExit(Collider& other) override;
    void onBumpEnd(const Collision& collision) override;

    // Only the other node itself is searched for a PoolableObject, not its parents; a node
    // without one is left alone.
    void Release(SceneNode& other);
};
