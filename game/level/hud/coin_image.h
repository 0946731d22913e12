#pragma once
#include "platform/core/component.h"

// The coin icon that flies to the coin counter: on each activation it grows and moves to the
// counter's icon over one second, then goes back to its pool.
class CoinImage : public Component {
public:
    COMPONENT_CLONE(CoinImage)

    void onActivate() override;
    void onDeactivate() override;

private:
    void ReturnToPool();
};
