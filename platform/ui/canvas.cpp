#include "platform/ui/canvas.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/deterministic_math.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/rect_transform.h"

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

const Camera* Canvas::conversionCamera() const {
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? camera : nullptr;
}

Vec2 Canvas::screenSize() const {
    const Camera* source = conversionCamera();
    if (!source)
        if (const auto* rig = scene().findService<VirtualCameraRig>()) source = &rig->camera();
    const Camera fallback;
    if (!source) source = &fallback;
    return Vec2(static_cast<float>(source->pixelWidth()), static_cast<float>(source->pixelHeight()));
}

float Canvas::scaleFactor() const {
    return screenSize().x / _referenceResolution.x;
}

Rect Canvas::rect() const {
    const Vec2 size = screenSize() / scaleFactor();
    const auto* own = node().getComponent<RectTransform>();
    const Vec2 pivot = own ? own->pivot : Vec2(0.5f, 0.5f);
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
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
    return glm::inverse(node().localToWorldMatrix()) * m;
}

glm::mat4 Canvas::canvasToPixels() const {
    const float scale = scaleFactor();
    return glm::scale(glm::mat4(1.0f), Vec3(scale)) *
           glm::translate(glm::mat4(1.0f), -Vec3(rect().min(), 0.0f));
}

glm::mat4 Canvas::canvasToWorld(const Camera& cam) const {
    const Rect r = rect();
    const float viewHeight = 2.0f * _planeDistance * dmath::tan(glm::radians(cam.fieldOfView()) * 0.5f);
    const float unit = viewHeight / r.height;
    return glm::translate(glm::mat4(1.0f), cam.position() + cam.forward() * _planeDistance) *
           glm::mat4_cast(cam.rotation()) * glm::scale(glm::mat4(1.0f), Vec3(unit)) *
           glm::translate(glm::mat4(1.0f), -Vec3(r.center(), 0.0f));
}

bool Canvas::toLocal(const RectTransform& rect, Vec2 screenPoint, const Camera* cam, Vec2& localOut) const {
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
    const Vec3 o(spaceToLocal * glm::vec4(origin, 1.0f));
    const Vec3 d(spaceToLocal * glm::vec4(direction, 0.0f));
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
    if (!(screen.z > 0.0f)) return false;
    screenOut = Vec2(screen);
    return true;
}
