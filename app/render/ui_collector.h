#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/math_types.h"
#include "platform/math/rect.h"

class Camera;
class Canvas;
class GlyphAtlas;
class RectTransform;
class Scene;
class SceneNode;
class TextLabel;
class UiImage;

// A vertex of the 2D layer, in pixels from the bottom-left. `mode` picks what the fragment
// shader does: 0 a flat fill, 1 distance-field text, 2 a disc, 3 a ring.
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    ColorRGBA color;
    ColorRGBA outline;
    float mode = 0;
    float outlineWidth = 0;  // text: baked pixels of outline
    float smoothing = 0;     // text: baked pixels per screen pixel; shapes: share of the radius
    float pad = 0;
};

// Lays the UI model out in screen pixels as triangles: every live canvas from the bottom one
// up (as the hit test orders them), its tree depth first, images then their labels; then the
// labels and images that float in the world (pen counts, popups) projected through the camera.
// Each canvas is laid out for the screen as it is now before it is read. A world label or sign
// that would show under a visible screen element (the HUD, a panel's text) is left out, so
// that the two never sit on each other.
class SceneCollector;

class UiCollector {
public:
    explicit UiCollector(const GlyphAtlas& atlas) : _atlas(atlas) {}

    // With `drawn`, labels in the world follow the animals they hang on to where those are
    // drawn (see SceneCollector::animalShiftOf), and shrink where they crowd one another.
    void collect(Scene& scene, const Camera& camera, const SceneCollector* drawn = nullptr);
    const std::vector<UiVertex>& vertices() const { return _vertices; }

    // The screen corners of a rectangle, bottom-left, top-left, top-right, bottom-right, with
    // a fill amount taken off the right-hand side.
    static std::array<Vec2, 4> filledCorners(const std::array<Vec2, 4>& corners, float fill);

    // Axis-aligned screen bounds of four corners.
    static Rect boundsOf(const std::array<Vec2, 4>& corners);

private:
    void gatherCovers(const Canvas& canvas, const SceneNode& node);
    bool covered(const Rect& screenBox) const;
    void roundedBox(const std::array<Vec2, 4>& corners, const ColorRGBA& color);
    void visit(const Canvas& canvas, const SceneNode& node);
    void image(const UiImage& image, const std::array<Vec2, 4>& corners);
    void text(const TextLabel& label, const std::array<Vec2, 4>& corners, Vec2 rectSize, float fontSize);
    // A label in the world, placed on the screen: its centre and its projected font size.
    struct PlacedLabel {
        const TextLabel* label = nullptr;
        Vec2 centre{0, 0};
        float pixels = 0;
        bool onAnimal = false;
    };
    void placeWorldLabel(const TextLabel& label, const Camera& camera, Vec2 shift, bool onAnimal);
    void shrinkCrowdedAnimalLabels();
    void worldLabel(const PlacedLabel& placed);
    void worldImage(const UiImage& image, const Camera& camera);
    void quad(const std::array<Vec2, 4>& corners, const ColorRGBA& color, float mode, float smoothing);
    void roundShape(const std::array<Vec2, 4>& corners, const ColorRGBA& color, float mode, float smoothing);
    // A quad with its own shape coordinates (-1..1 spans a whole disc or ring).
    void shape(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv, const ColorRGBA& color,
               float mode, float smoothing);
    void glyphQuad(const std::array<Vec2, 4>& corners, Vec2 uv0, Vec2 uv1, const ColorRGBA& face,
                   const ColorRGBA& outline, float outlineWidth, float smoothing);

    const GlyphAtlas& _atlas;
    std::vector<UiVertex> _vertices;
    std::vector<Canvas*> _canvases;
    std::vector<TextLabel*> _labels;
    std::vector<PlacedLabel> _placed;
    std::vector<UiImage*> _images;
    std::vector<Rect> _covers;
};
