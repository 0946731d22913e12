#pragma once
#include "platform/core/component.h"

// Keeps the RectTransform of its node covering the canvas's safe area: the screen less the
// safe-area insets. Children anchored to its edges thus stay clear of notches and system bars.
// The canvas applies it whenever it lays its tree out again (Canvas::refreshLayout).
class SafeAreaFitter : public Component {
public:
    COMPONENT_CLONE(SafeAreaFitter)
};
