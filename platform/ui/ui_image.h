#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/component.h"
#include "platform/math/color.h"

// A picture on a UI rectangle: a look drawn in a colour, partly filled.
class UiImage : public Component {
public:
    COMPONENT_CLONE(UiImage)

    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    // The name of the look the renderer draws (a sprite); empty draws a plain rectangle.
    std::string sprite;
    // Whether the image takes pointer hits: one drawn over a button keeps clicks from it.
    bool raycastTarget = true;

    float fillAmount() const { return _fillAmount; }
    // Clamped to 0..1; not a number counts as empty, so 0 / 0 shows no fill.
    void setFillAmount(float amount) {
        _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    }

private:
    float _fillAmount = 1.0f;
};
