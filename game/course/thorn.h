#pragma once
#include "platform/core/component.h"

// A thorn on the road. It only re-arms its collider; what touching it does is up to the other side.
class Thorn : public Component {
public:
    COMPONENT_CLONE(Thorn)

    void onActivate() override;
};
