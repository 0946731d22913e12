/*
 * Checks all four insets before storing them together, so one bad value, NaN included, leaves the
 * earlier set whole.
 */
#include "platform/ui/safe_area.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"

void SafeArea::setInsets(const ScreenInsets& insets) {
    for (const float v : {insets.left, insets.right, insets.top, insets.bottom}) {
        if (std::isfinite(v) && v >= 0.0f) continue;
        Log::error("SafeArea: inset " + std::to_string(v) + " must be a finite number of pixels, 0 or more");
        return;
    }
    _insets = insets;
}
