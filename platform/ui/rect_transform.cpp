/*
 * Works out a rectangle by recursion up the tree: rect() needs the parent's rectangle, which needs
 * its own parent's, until a canvas or a node without a rectangle ends the walk. Nothing is cached,
 * so a changed ancestor shows in the next call. Position and size stay separate:
 * referencePointIn() gives where the pivot rests at anchored position zero, rectIn() the extent
 * around that pivot.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/scene_node.h"
#include "platform/ui/canvas.h"

Rect RectTransform::parentRect() const {
    const SceneNode* parent = node().parent();
    if (!parent) return Rect{};
    if (const auto* canvas = parent->getComponent<Canvas>()) return canvas->rect();
    if (const auto* rect = parent->getComponent<RectTransform>()) return rect->rect();
    return Rect{};
}

Vec2 RectTransform::referencePoint() const {
    return referencePointIn(parentRect());
}

Vec2 RectTransform::referencePointIn(const Rect& p) const {
    const Vec2 lo = p.min() + anchorMin * p.size();
    const Vec2 hi = p.min() + anchorMax * p.size();
    return lo + pivot * (hi - lo);
}

Vec2 RectTransform::anchoredPosition() const {
    const Vec3& local = node().localPosition();
    return Vec2(local.x, local.y) - referencePoint();
}

void RectTransform::setAnchoredPosition(const Vec2& position) {
    const Vec2 local = referencePoint() + position;
    node().setLocalPosition(Vec3(local.x, local.y, node().localPosition().z));
}

Rect RectTransform::rect() const {
    if (const auto* canvas = node().getComponent<Canvas>()) return canvas->rect();
    return rectIn(parentRect());
}

Rect RectTransform::rectIn(const Rect& p) const {
    const Vec2 size = (anchorMax - anchorMin) * p.size() + sizeDelta;
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

bool RectTransform::screenCorners(const Canvas& canvas, std::array<Vec2, 4>& out) const {
    const Rect r = rect();
    const Vec2 corners[4] = {r.min(), Vec2(r.x, r.y + r.height), r.max(), Vec2(r.x + r.width, r.y)};
    std::array<Vec2, 4> screen;
    for (int i = 0; i < 4; ++i)
        if (!canvas.localToScreenPoint(*this, corners[i], screen[i])) return false;
    out = screen;
    return true;
}

bool RectTransform::containsScreenPoint(const Canvas& canvas, const Vec2& screenPoint) const {
    Vec2 local;
    if (!canvas.screenPointToLocal(*this, screenPoint, local)) return false;
    return rect().contains(local);
}
