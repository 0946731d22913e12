#pragma once
#include "platform/component.h"

// A volume that sends back to its pool every pooled node that leaves it.
class PoolableObjectDestroyer : public Component {
  public:
    COMPONENT_CLONE(PoolableObjectDestroyer)

    // What onZoneExit and onBumpEnd do with the other node: only that node is searched for a
    // PoolableObject, not its parents; a node without one is left alone. The two hooks forward
    // here once the physics layer's Collider can tell its node.
    void Release(SceneNode& other);
};
