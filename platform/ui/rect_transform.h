#pragma once
#include <array>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/math/rect.h"

class Canvas;

// The rectangle of a UI node, laid out inside its parent's rectangle.
//
// A UI node's local space has its origin at the node's pivot; a rectangle is therefore given
// relative to its pivot, and a child's local position is measured from the parent's pivot.
//
// Layout, per axis, with P the parent's rectangle (in the parent's local space):
//   anchor points    lo = P.min + anchorMin * P.size,  hi = P.min + anchorMax * P.size
//   size             hi - lo + sizeDelta (so with both anchors equal, sizeDelta is the size)
//   reference point  lo + pivot * (hi - lo): the anchor point itself when the anchors meet
//   local position   reference point + anchoredPosition
// With both anchors at the parent's centre and the parent's pivot at its centre (the default),
// the reference point is the parent's origin and the local position equals the anchored one.
//
// The node's local position is the one truth: the anchored position is derived from it, and
// setting it moves the node (x and y; z is kept). Tweens and re-parenting that move the node
// thus move the rectangle too. Changing the anchors or the pivot keeps the node where it is.
//
// A rectangle on the node of a Canvas is the canvas's root rectangle: it covers the screen,
// whatever its anchors and size say. A UI node whose parent has no rectangle lays out in an
// empty rectangle at the parent's origin.
class RectTransform : public Component {
public:
    COMPONENT_CLONE(RectTransform)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(const Vec2& position);

    // In the node's local space, relative to the pivot.
    Rect rect() const;
    // The same two for a given parent rectangle (in the parent's local space): where the
    // anchors would put the reference point and what size the rectangle would have.
    Rect rectIn(const Rect& parent) const;
    Vec2 referencePointIn(const Rect& parent) const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }

    // The corners in screen pixels, bottom-left, top-left, top-right, bottom-right, as `canvas`
    // draws them (through its camera when it has one). False, with `out` untouched, when a
    // corner is behind the camera.
    bool screenCorners(const Canvas& canvas, std::array<Vec2, 4>& out) const;
    // Whether the rectangle covers `screenPoint` as `canvas` shows it.
    bool containsScreenPoint(const Canvas& canvas, const Vec2& screenPoint) const;

private:
    Rect parentRect() const;
    Vec2 referencePoint() const;
};
