/*
 * Lays a tree of UI rectangles out for the current screen and converts points between the screen
 * and a rectangle's plane. Screen size and safe insets give a scale, and from it come the root and
 * safe rectangles in canvas units. `refreshLayout` compares these with the recorded layout and, on
 * a change, walks the tree, moving nodes from the old parent rectangle to the new one. Conversions
 * go from rectangle to canvas, then to pixels or, with a camera, to a plane in the world. The
 * recorded layout must be the one the node positions were made for, or the shifts come out wrong.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/deterministic_math.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area_fitter.h"

namespace {
glm::mat4 localMatrix(const SceneNode& n) {
    return glm::translate(glm::mat4(1.0f), n.localPosition()) * glm::mat4_cast(n.localRotation()) *
           glm::scale(glm::mat4(1.0f), n.localScale());
}

// A rectangle scaled to nothing on some axis has no plane to hit.
bool invertible(const glm::mat4& m) {
    const float det = glm::determinant(m);
    return std::isfinite(det) && std::abs(det) > 1e-30f;
}

// Exact comparison is enough: an unchanged screen goes through the same sums and gives the same
// floats.
bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool isPositive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

const Canvas* canvasOf(const RectTransform& rect) {
    const Canvas* canvas = Canvas::of(rect.node());
    if (!canvas) Log::error("Canvas: the rectangle of \"" + rect.node().name() + "\" has no canvas above it");
    return canvas;
}
}  // namespace

void Canvas::setReferenceResolution(const Vec2& resolution) {
    if (!isPositive(resolution.x) || !isPositive(resolution.y)) {
        Log::error("Canvas: reference resolution " + std::to_string(resolution.x) + "x" +
                   std::to_string(resolution.y) + " must be positive both ways");
        return;
    }
    _referenceResolution = resolution;
}

void Canvas::setPlaneDistance(float distance) {
    if (!isPositive(distance)) {
        Log::error("Canvas: plane distance " + std::to_string(distance) + " must be positive");
        return;
    }
    _planeDistance = distance;
}

// Null outside camera mode even when `camera` is set; a null camera makes the conversions work in
// plain pixels.
const Camera* Canvas::conversionCamera() const {
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? camera : nullptr;
}

Vec2 Canvas::screenSize() const {
    const Camera* source = conversionCamera();
    if (!source)
        if (const auto* rig = scene().findService<VirtualCameraRig>()) source = &rig->camera();
    // Declared at function level because `source` may point at it until the return.
    const Camera fallback;
    if (!source) source = &fallback;
    return Vec2(static_cast<float>(source->pixelWidth()), static_cast<float>(source->pixelHeight()));
}

ScreenInsets Canvas::safeInsets() const {
    const auto* area = scene().findService<SafeArea>();
    if (!area) return {};
    ScreenInsets in = area->insets();
    const Vec2 screen = screenSize();
    // Opposite insets that meet or cross leave one pixel, shared in their proportion.
    auto cut = [](float& a, float& b, float length) {
        // With a length of 101 and insets of 150 and 50, room is 100 and k is 0.5, so they become
        // 75 and 25 and one pixel remains. That keeps the safe size, and so the scale, above zero.
        const float room = std::max(length - 1.0f, 0.0f);
        if (a + b <= room) return;
        const float k = room / (a + b);
        a *= k;
        b *= k;
    };
    cut(in.left, in.right, screen.x);
    cut(in.bottom, in.top, screen.y);
    return in;
}

float Canvas::scaleFactor() const {
    const Vec2 screen = screenSize();
    if (scaleMode == CanvasScaleMode::MatchWidth) return screen.x / _referenceResolution.x;
    const ScreenInsets in = safeInsets();
    const Vec2 safe(screen.x - in.left - in.right, screen.y - in.bottom - in.top);
    // The smaller ratio lets the whole reference resolution fit in the safe area. For a 1000x500
    // reference on a 2000x800 screen without insets the ratios are 2 and 1.6, so the scale is 1.6.
    return std::min(safe.x / _referenceResolution.x, safe.y / _referenceResolution.y);
}

Canvas::Layout Canvas::currentLayout() const {
    const float scale = scaleFactor();
    const Vec2 size = screenSize() / scale;
    const auto* own = node().getComponent<RectTransform>();
    const Vec2 pivot = own ? own->pivot : Vec2(0.5f, 0.5f);
    Layout layout;
    // The pivot falls on the local origin: a width of 1000 with pivot 0.5 starts at x = -500.
    // Insets are in pixels, so they are divided by the scale before they are taken off this
    // rectangle.
    layout.root = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const ScreenInsets in = safeInsets();
    layout.safe = Rect{layout.root.x + in.left / scale, layout.root.y + in.bottom / scale,
                       size.x - (in.left + in.right) / scale, size.y - (in.bottom + in.top) / scale};
    return layout;
}

Rect Canvas::rect() const {
    const Layout layout = currentLayout();
    // Only the first call records the layout. Later ones return the current rectangle and leave
    // the record describing what the nodes were placed for, until `refreshLayout` has moved them.
    if (!_hasLayout) {
        _laidOut = layout;
        _hasLayout = true;
    }
    return layout.root;
}

Rect Canvas::safeRect() const {
    return currentLayout().safe;
}

void Canvas::refreshLayout() {
    rect();  // records the layout the tree was made for, if nobody has asked yet
    const Layout before = _laidOut;
    const Layout now = currentLayout();
    // The first refresh walks the tree even when nothing changed, because safe area nodes still
    // have to be fitted; other nodes then get a shift of zero unless they lie below a fitted one.
    if (_refreshed && sameRect(now.root, before.root) && sameRect(now.safe, before.safe)) return;
    // Must be set before the walk, since `relayout` reads the safe rectangle from it.
    _laidOut = now;
    _refreshed = true;
    for (SceneNode* child : node().children()) relayout(*child, before.root, now.root);
}

void Canvas::relayout(SceneNode& n, const Rect& oldParent, const Rect& newParent) {
    auto* rect = n.getComponent<RectTransform>();
    // Below a node without a rectangle everything lays out in an empty one: nothing moves.
    if (!rect) return;
    // Taken before the anchors, size or position change: the children were placed against this
    // rectangle and need it as their old parent.
    const Rect oldRect = rect->rectIn(oldParent);
    Vec3 local = n.localPosition();
    if (n.getComponent<SafeAreaFitter>()) {
        const Rect safe = _laidOut.safe;
        rect->anchorMin = Vec2(0, 0);
        rect->anchorMax = Vec2(1, 1);
        // With the anchors spanning the parent, the size is the parent's plus sizeDelta, so this
        // difference gives the safe size.
        rect->sizeDelta = safe.size() - newParent.size();
        const Vec2 at = safe.min() + rect->pivot * safe.size();
        local = Vec3(at.x, at.y, local.z);
    } else {
        // The node moves as far as its reference point in the parent did, which keeps its offset
        // from that point; z is untouched.
        const Vec2 shift = rect->referencePointIn(newParent) - rect->referencePointIn(oldParent);
        local += Vec3(shift, 0.0f);
    }
    n.setLocalPosition(local);
    const Rect newRect = rect->rectIn(newParent);
    for (SceneNode* child : n.children()) relayout(*child, oldRect, newRect);
}

Canvas* Canvas::of(const SceneNode& node) {
    return node.getComponentInParent<Canvas>();
}

bool Canvas::screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                const Camera* camera, Vec2& localOut) {
    const Canvas* canvas = canvasOf(rect);
    return canvas && canvas->toLocal(rect, screenPoint, camera, localOut);
}

bool Canvas::localPointInRectangleToScreenPoint(const RectTransform& rect, Vec2 localPoint,
                                                const Camera* camera, Vec2& screenOut) {
    const Canvas* canvas = canvasOf(rect);
    return canvas && canvas->toScreen(rect, localPoint, camera, screenOut);
}

bool Canvas::screenPointToLocal(const RectTransform& rect, Vec2 screenPoint, Vec2& localOut) const {
    return toLocal(rect, screenPoint, conversionCamera(), localOut);
}

bool Canvas::localToScreenPoint(const RectTransform& rect, Vec2 localPoint, Vec2& screenOut) const {
    return toScreen(rect, localPoint, conversionCamera(), screenOut);
}

glm::mat4 Canvas::rectToCanvas(const RectTransform& rect) const {
    // Walking up to the canvas keeps whatever stands above the canvas out of the sums.
    glm::mat4 m(1.0f);
    for (const SceneNode* n = &rect.node(); n; n = n->parent()) {
        if (n == &node()) return m;
        m = localMatrix(*n) * m;
    }
    // Reached when the rectangle is not below this canvas. `m` then runs all the way to world
    // space, and the canvas's inverse brings it back into canvas space.
    return glm::inverse(node().localToWorldMatrix()) * m;
}

glm::mat4 Canvas::canvasToPixels() const {
    // Moves the rectangle's minimum corner to zero, then scales units to pixels: with a minimum of
    // -500 and a scale of 2, x = 0 lands on pixel 1000.
    const float scale = scaleFactor();
    return glm::scale(glm::mat4(1.0f), Vec3(scale)) *
           glm::translate(glm::mat4(1.0f), -Vec3(rect().min(), 0.0f));
}

glm::mat4 Canvas::canvasToWorld(const Camera& cam) const {
    const Rect r = rect();
    // The height the camera sees at the plane distance; dividing it by the canvas height makes the
    // canvas fill the view vertically. At 90 degrees and distance 10 it is 20, so a canvas 500
    // units high gets 0.04 world units per unit.
    const float viewHeight = 2.0f * _planeDistance * dmath::tan(glm::radians(cam.fieldOfView()) * 0.5f);
    const float unit = viewHeight / r.height;
    return glm::translate(glm::mat4(1.0f), cam.position() + cam.forward() * _planeDistance) *
           glm::mat4_cast(cam.rotation()) * glm::scale(glm::mat4(1.0f), Vec3(unit)) *
           glm::translate(glm::mat4(1.0f), -Vec3(r.center(), 0.0f));
}

bool Canvas::toLocal(const RectTransform& rect, Vec2 screenPoint, const Camera* cam, Vec2& localOut) const {
    // Without a camera the pixel itself becomes a ray along z, so both cases share the
    // intersection below.
    Vec3 origin(screenPoint, 0.0f);
    Vec3 direction(0.0f, 0.0f, 1.0f);
    glm::mat4 localToSpace;
    if (cam) {
        const Ray ray = cam->screenPointToRay(Vec3(screenPoint, 0.0f));
        origin = ray.origin;
        direction = ray.direction;
        localToSpace = canvasToWorld(*cam) * rectToCanvas(rect);
    } else {
        localToSpace = canvasToPixels() * rectToCanvas(rect);
    }
    if (!invertible(localToSpace)) return false;

    // In the rectangle's local space its plane is z = 0. An affine map keeps the ray's
    // parameter, so t < 0 still means behind the camera.
    const glm::mat4 spaceToLocal = glm::inverse(localToSpace);
    // w = 1 lets the translation act on the origin; w = 0 keeps it off the direction.
    const Vec3 o(spaceToLocal * glm::vec4(origin, 1.0f));
    const Vec3 d(spaceToLocal * glm::vec4(direction, 0.0f));
    // A ray parallel to the plane never meets it. The limit is relative to the length of `d`, so
    // the canvas scale does not affect it.
    if (std::abs(d.z) <= 1e-6f * glm::length(d)) return false;
    const float t = -o.z / d.z;
    if (cam && t < 0.0f) return false;
    localOut = Vec2(o.x + t * d.x, o.y + t * d.y);
    return true;
}

bool Canvas::toScreen(const RectTransform& rect, Vec2 localPoint, const Camera* cam, Vec2& screenOut) const {
    const glm::vec4 local(localPoint, 0.0f, 1.0f);
    if (!cam) {
        screenOut = Vec2(canvasToPixels() * rectToCanvas(rect) * local);
        return true;
    }
    const Vec3 world(canvasToWorld(*cam) * rectToCanvas(rect) * local);
    const Vec3 screen = cam->worldToScreenPoint(world);
    // Written as a negation so that a NaN depth fails too; `screenOut` is left as it was.
    if (!(screen.z > 0.0f)) return false;
    screenOut = Vec2(screen);
    return true;
}
