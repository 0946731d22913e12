#pragma once
#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/math/rect.h"
#include "platform/ui/safe_area.h"

class Camera;
class RectTransform;
class SceneNode;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// How canvas units follow the screen. MatchWidth: the root rectangle is always
// `referenceResolution.x` units wide. FitInside: the reference rectangle is as large as fits
// inside the safe area both ways, so a layout made for the reference shape stays whole on a
// wider or a taller screen; the root rectangle then has room to spare on one axis.
enum class CanvasScaleMode { MatchWidth = 0, FitInside = 1 };

// The root of a UI tree: it maps the tree's rectangles onto the screen.
//
// Canvas units are the local units of the canvas's node; its root rectangle covers the whole
// screen, scaled as `scaleMode` says.
// Screen points are pixels from the bottom-left corner, as the camera gives them.
//
// ScreenSpaceOverlay: pixel = (canvas point - root rectangle's bottom-left) * scaleFactor; no
// camera is involved and depth is ignored.
// ScreenSpaceCamera: the canvas stands `planeDistance` in front of `camera`, facing it and sized
// to fill its view; points are projected through the camera. For rectangles that lie flat in
// the canvas both modes give the same pixels; they part when a rectangle is turned out of the
// canvas plane, where the camera adds perspective. Without a camera the canvas is an overlay.
//
// The canvas's own node pose plays no part: the UI tree's layout is its own space, placed on
// the screen by the mapping above. One canvas per UI tree, on the tree's root node.
class Canvas : public Component {
public:
    COMPONENT_CLONE(Canvas)

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    // Used in ScreenSpaceCamera mode; the scene outlives it (cameras belong to scene services).
    const Camera* camera = nullptr;
    // Among canvases of one mode, higher draws on top; overlays draw over camera canvases.
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidth;

    const Vec2& referenceResolution() const { return _referenceResolution; }
    // Both sides positive, or one error line and nothing changes.
    void setReferenceResolution(const Vec2& resolution);
    float planeDistance() const { return _planeDistance; }
    // Positive, or one error line and nothing changes.
    void setPlaneDistance(float distance);

    // The camera that conversions for this canvas go through: none for an overlay.
    const Camera* conversionCamera() const;
    // The screen in pixels: the viewport of the canvas's camera, else of the scene's main
    // camera (the camera rig's), else the default viewport of a camera.
    Vec2 screenSize() const;
    // The scene's safe-area insets in pixels, each cut back so that at least one pixel of the
    // screen stays free both ways.
    ScreenInsets safeInsets() const;
    // Pixels per canvas unit.
    float scaleFactor() const;
    // The root rectangle in canvas units, relative to the root's pivot (from the node's
    // RectTransform, the centre when it has none).
    Rect rect() const;
    // The part of `rect()` inside the safe area, in the same units.
    Rect safeRect() const;

    // Moves the tree's rectangles to where their anchors put them on the screen as it is now:
    // every rectangle keeps its anchored position against its parent's new rectangle, and a
    // node with a SafeAreaFitter (a child of the canvas's node) is fitted to `safeRect()`.
    // Inactive nodes move too. Nothing moves while the screen and the insets stay the same.
    void refreshLayout();

    // The canvas of the UI tree that `node` belongs to: its own or its nearest ancestor's.
    static Canvas* of(const SceneNode& node);

    // The point of `rect`'s plane under `screenPoint`, in `rect`'s local space (relative to its
    // pivot; it may lie outside the rectangle). `camera` is the canvas's camera, or null for an
    // overlay canvas. False, with `localOut` untouched, when the rectangle has no canvas, is
    // scaled to nothing, or its plane is not under the point in front of the camera.
    static bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   const Camera* camera, Vec2& localOut);
    // The inverse, for drawing: where a local point of `rect` shows on the screen. False when it
    // is behind the camera or the rectangle has no canvas.
    static bool localPointInRectangleToScreenPoint(const RectTransform& rect, Vec2 localPoint,
                                                   const Camera* camera, Vec2& screenOut);

    // The same through this canvas's own mapping and camera.
    bool screenPointToLocal(const RectTransform& rect, Vec2 screenPoint, Vec2& localOut) const;
    bool localToScreenPoint(const RectTransform& rect, Vec2 localPoint, Vec2& screenOut) const;

private:
    bool toLocal(const RectTransform& rect, Vec2 screenPoint, const Camera* camera, Vec2& localOut) const;
    bool toScreen(const RectTransform& rect, Vec2 localPoint, const Camera* camera, Vec2& screenOut) const;
    glm::mat4 rectToCanvas(const RectTransform& rect) const;
    glm::mat4 canvasToPixels() const;
    glm::mat4 canvasToWorld(const Camera& camera) const;

    struct Layout {
        Rect root;
        Rect safe;
    };
    Layout currentLayout() const;
    void relayout(SceneNode& node, const Rect& oldParent, const Rect& newParent);

    Vec2 _referenceResolution{1080.0f, 1920.0f};
    float _planeDistance = 100.0f;
    // The layout the tree's positions were made for: the one of the first question about the
    // canvas's rectangle, and after that of the last refresh.
    mutable bool _hasLayout = false;
    mutable Layout _laidOut;
    bool _refreshed = false;
};
