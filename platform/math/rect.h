#pragma once
#include "platform/math/math_types.h"

// An axis-aligned rectangle in some 2D space: its bottom-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return Vec2(x, y); }
    Vec2 max() const { return Vec2(x + width, y + height); }
    Vec2 size() const { return Vec2(width, height); }
    Vec2 center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
    // Half-open, so that two rectangles sharing an edge never both claim a point on it.
    bool contains(const Vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};
