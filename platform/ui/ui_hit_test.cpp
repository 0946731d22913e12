/*
 * Resolves a press in two steps: a depth-first walk in draw order finds the topmost node that
 * takes it, then a climb through the parents finds the button that answers for it. The scene-wide
 * search sorts the canvases bottom to top and tries them from the end. pressPoint() goes the other
 * way, from a button to a screen point.
 */
#include "platform/ui/ui_hit_test.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"

namespace {
bool takesPresses(const SceneNode& node) {
    if (const auto* button = node.getComponent<Button>(); button && button->isLive()) return true;
    const auto* image = node.getComponent<UiImage>();
    return image && image->isLive() && image->raycastTarget;
}

// Draw order: every later hit replaces the earlier one.
void visit(const Canvas& canvas, const SceneNode& node, Vec2 screenPoint, const SceneNode*& top) {
    // Returning here skips the children too. A node that merely misses the point still has its
    // children visited, since they may reach outside its rectangle.
    if (!node.activeInHierarchy()) return;
    if (takesPresses(node))
        if (const auto* rect = node.getComponent<RectTransform>();
            rect && rect->containsScreenPoint(canvas, screenPoint))
            top = &node;
    for (const SceneNode* child : node.children()) visit(canvas, *child, screenPoint, top);
}

int modeRank(const Canvas& canvas) {
    return canvas.conversionCamera() ? 0 : 1;
}
}  // namespace

const SceneNode* UiHitTest::topmostReceiver(const Canvas& canvas, Vec2 screenPoint) {
    const SceneNode* top = nullptr;
    visit(canvas, canvas.node(), screenPoint, top);
    return top;
}

Button* UiHitTest::buttonFor(const Canvas& canvas, const SceneNode& receiver) {
    for (const SceneNode* n = &receiver; n; n = n->parent()) {
        // The first live button ends the climb even when it is not interactable: the result is
        // then null, and no button further up gets the press.
        if (auto* button = n->getComponent<Button>(); button && button->isLive())
            return button->interactable ? button : nullptr;
        // Tested after the button, so a button on the canvas's own node still counts but none
        // above it does.
        if (n == &canvas.node()) break;
    }
    return nullptr;
}

Button* UiHitTest::topmostButtonAt(const Canvas& canvas, Vec2 screenPoint) {
    if (!canvas.isLive()) return nullptr;
    const SceneNode* receiver = topmostReceiver(canvas, screenPoint);
    return receiver ? buttonFor(canvas, *receiver) : nullptr;
}

Button* UiHitTest::topmostButtonAt(const Scene& scene, Vec2 screenPoint) {
    std::vector<Canvas*> canvases;
    scene.findObjectsOfType(canvases);
    // Creation order is kept among equals, so the last one made ends up on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        // A camera canvas of order 10 still sorts before an overlay of order 0, because ranks 0
        // and 1 decide first.
        if (modeRank(*a) != modeRank(*b)) return modeRank(*a) < modeRank(*b);
        return a->sortingOrder < b->sortingOrder;
    });
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        if (!canvas.isLive()) continue;
        // A canvas inside another one's tree is reached through its root's.
        if (canvas.node().parent() && Canvas::of(*canvas.node().parent())) continue;
        if (const SceneNode* receiver = topmostReceiver(canvas, screenPoint))
            return buttonFor(canvas, *receiver);
    }
    return nullptr;
}

bool UiHitTest::clickAt(const Scene& scene, Vec2 screenPoint) {
    Button* button = topmostButtonAt(scene, screenPoint);
    return button && button->click();
}

std::optional<Vec2> UiHitTest::pressPoint(const Button& button) {
    const auto* rect = button.node().getComponent<RectTransform>();
    const Canvas* canvas = rect ? Canvas::of(button.node()) : nullptr;
    std::array<Vec2, 4> corners;
    if (!canvas || !rect->screenCorners(*canvas, corners)) return std::nullopt;
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}
