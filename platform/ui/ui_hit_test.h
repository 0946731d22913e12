#pragma once
#include <optional>

#include "platform/math/math_types.h"

class Button;
class Canvas;
class Scene;
class SceneNode;

// Finds what a press at a screen point reaches, so that front ends and bots click by position.
//
// As drawn: a canvas draws its tree depth first, a node before its children and children in
// sibling order, so later ones lie on top. What takes the press is the topmost node under the
// point that carries a live Button or a live UiImage marked as a raycast target; the press then
// goes to the nearest live Button on that node or above it. A panel image over a button, or a
// button that is not interactable, therefore swallows the press instead of letting it through
// to what lies below, as a player would find.
class UiHitTest {
public:
    // The interactable button that a press at `screenPoint` reaches on `canvas`, or null.
    static Button* topmostButtonAt(const Canvas& canvas, Vec2 screenPoint);
    // The same over every live canvas of the scene, topmost canvas first: overlays (a camera
    // canvas without a camera is one) above camera canvases, then by sorting order, then the
    // one made last. A canvas that takes the press stops the search even if no button is hit.
    static Button* topmostButtonAt(const Scene& scene, Vec2 screenPoint);
    // Clicks the button found by topmostButtonAt; true when an operation ran.
    static bool clickAt(const Scene& scene, Vec2 screenPoint);
    // The screen point at the middle of `button`'s rectangle as its canvas shows it, where a
    // finger would press it; none when the button has no rectangle or canvas above it, or its
    // middle is behind the canvas's camera. Whether a press there reaches it is topmostButtonAt's
    // answer.
    static std::optional<Vec2> pressPoint(const Button& button);

private:
    // The topmost node on `canvas` that takes a press at the point, or null.
    static const SceneNode* topmostReceiver(const Canvas& canvas, Vec2 screenPoint);
    static Button* buttonFor(const Canvas& canvas, const SceneNode& receiver);
};
