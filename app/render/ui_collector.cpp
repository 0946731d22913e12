#include "app/render/ui_collector.h"

#include "app/render/scene_collector.h"

#include <algorithm>
#include <cmath>

#include "app/render/glyph_atlas.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

namespace {
// Labels authored without an outline still get a thin dark rim: white text on a bright field
// would not read otherwise.
constexpr float kMinimumOutline = 0.07f;
// World labels are sized in world units; one left at the canvas default would cover the field.
constexpr float kLargestWorldLabel = 1.6f;
// Labels on animals crowding one another are made at most this share of the distance to the
// nearest one tall, but not below this share of their own size.
constexpr float kCrowdedLabelShare = 0.85f;
constexpr float kCrowdedLabelFloor = 0.45f;
// World units from a pen sign's point down to its progress bar: below the count's glyphs.
constexpr float kSignBarDrop = 1.5f;

// Canvases with a conversion camera sort first and so lie beneath the others, whatever their
// sortingOrder.
int modeRank(const Canvas& canvas) {
    return canvas.conversionCamera() ? 0 : 1;
}

// Only three corners are read, so the shape is taken to be a parallelogram; rotation and skew
// carry over. Values outside 0..1 extend past the edges, which the hand sprite uses. On a box from
// (0,0) to (100,40), s = 0.5 and t = 0.25 give (50,10).
Vec2 along(const std::array<Vec2, 4>& c, float s, float t) {
    // s across (left to right), t up (bottom to top), both 0..1
    return c[0] + (c[3] - c[0]) * s + (c[1] - c[0]) * t;
}

// Alpha is multiplied too, so an image that fades takes each of its tinted layers with it.
ColorRGBA times(const ColorRGBA& a, const ColorRGBA& b) {
    return ColorRGBA(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
}  // namespace

// The left edge stays put and the right corners slide towards it: a bar from x = 10 to 210 at fill
// 0.25 ends at x = 60. A fill of 0 leaves a shape with no area.
std::array<Vec2, 4> UiCollector::filledCorners(const std::array<Vec2, 4>& c, float fill) {
    const float f = std::clamp(fill, 0.0f, 1.0f);
    return {c[0], c[1], c[1] + (c[2] - c[1]) * f, c[0] + (c[3] - c[0]) * f};
}

// Starting from the first corner makes the result independent of corner order. For a rotated
// rectangle the bounds are larger than the shape itself.
Rect UiCollector::boundsOf(const std::array<Vec2, 4>& c) {
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// An inactive node ends the walk for its whole subtree, while a node that merely shows nothing
// still has its children examined.
void UiCollector::gatherCovers(const Canvas& canvas, const SceneNode& node) {
    if (!node.activeInHierarchy()) return;
    const auto* rect = node.getComponent<RectTransform>();
    const auto* i = node.getComponent<UiImage>();
    const auto* l = node.getComponent<TextLabel>();
    // A fully transparent image or an empty label covers nothing. A visible label counts with its
    // whole rectangle, not just the area of its glyphs.
    const bool shows = (i && i->isLive() && i->color.a > 0.0f) ||
                       (l && l->isLive() && !l->text().empty() && l->faceColorRGBA().a > 0.0f);
    std::array<Vec2, 4> corners;
    // The joystick follows the finger over the field; it hides nothing for long.
    if (rect && shows && !(i && i->sprite.rfind("joystick", 0) == 0) && rect->screenCorners(canvas, corners))
        _covers.push_back(boundsOf(corners));
    for (const SceneNode* child : node.children()) gatherCovers(canvas, *child);
}

// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x =
// 10 is clear of a cover starting there.
bool UiCollector::covered(const Rect& box) const {
    for (const Rect& c : _covers)
        if (box.x < c.x + c.width && c.x < box.x + box.width && box.y < c.y + c.height &&
            c.y < box.y + box.height)
            return true;
    return false;
}

void UiCollector::collect(Scene& scene, const Camera& camera, const SceneCollector* drawn) {
    _vertices.clear();
    _canvases.clear();
    scene.findObjectsOfType(_canvases);
    const auto below = [](const Canvas* a, const Canvas* b) {
        if (modeRank(*a) != modeRank(*b)) return modeRank(*a) < modeRank(*b);
        return a->sortingOrder < b->sortingOrder;
    };
    // An insertion sort, stable like std::stable_sort but without the buffer that one takes from
    // the heap on every frame; a screen has a handful of canvases.
    for (auto next = _canvases.begin(); next != _canvases.end(); ++next)
        std::rotate(std::upper_bound(_canvases.begin(), next, *next, below), next, next + 1);
    _covers.clear();
    for (Canvas* canvas : _canvases) {
        if (!canvas->isLive()) continue;
        if (canvas->node().parent() && Canvas::of(*canvas->node().parent())) continue;
        canvas->refreshLayout();
        gatherCovers(*canvas, canvas->node());
    }

    // The world layer lies under every canvas.
    _images.clear();
    scene.findObjectsOfType(_images);
    for (const UiImage* i : _images)
        if (i->isLive() && !Canvas::of(i->node())) worldImage(*i, camera);
    _labels.clear();
    scene.findObjectsOfType(_labels);
    _placed.clear();
    for (const TextLabel* l : _labels) {
        if (!l->isLive() || Canvas::of(l->node())) continue;
        const std::optional<Vec2> shift = drawn ? drawn->animalShiftOf(l->node()) : std::nullopt;
        placeWorldLabel(*l, camera, shift.value_or(Vec2(0, 0)), shift.has_value());
    }
    shrinkCrowdedAnimalLabels();
    for (const PlacedLabel& p : _placed) worldLabel(p);

    for (const Canvas* canvas : _canvases) {
        if (!canvas->isLive()) continue;
        if (canvas->node().parent() && Canvas::of(*canvas->node().parent())) continue;
        visit(*canvas, canvas->node());
    }
}

// A node is emitted before its children, so children paint over their parent. Without a usable
// rectangle the node draws nothing, but its children are still visited.
void UiCollector::visit(const Canvas& canvas, const SceneNode& node) {
    if (!node.activeInHierarchy()) return;
    if (const auto* rect = node.getComponent<RectTransform>()) {
        std::array<Vec2, 4> corners;
        if (rect->screenCorners(canvas, corners)) {
            if (const auto* i = node.getComponent<UiImage>(); i && i->isLive()) {
                // Only a visible button without a sprite becomes a slab; one with a sprite goes
                // through image like other pictures. The edge shows below the face by 8% of the
                // height, 8 pixels for a button 100 pixels tall.
                if (node.getComponent<Button>() && i->color.a > 0.0f && i->sprite.empty()) {
                    // Controls are raised rounded slabs: a darker edge under a face of the colour.
                    const Vec2 drop(0, -0.08f * glm::length(corners[1] - corners[0]));
                    const ColorRGBA& c = i->color;
                    roundedBox({corners[0] + drop, corners[1] + drop, corners[2] + drop, corners[3] + drop},
                               ColorRGBA(c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a));
                    roundedBox(corners, c);
                } else {
                    image(*i, corners);
                }
            }
            if (const auto* l = node.getComponent<TextLabel>(); l && l->isLive())
                text(*l, corners, Vec2(rect->width(), rect->height()), l->fontSize);
        }
    }
    for (const SceneNode* child : node.children()) visit(canvas, *child);
}

// Sprite names select shapes built here from quads, back layer first. A name that matches no
// branch falls through to the flat fill at the end.
void UiCollector::image(const UiImage& img, const std::array<Vec2, 4>& corners) {
    const ColorRGBA& c = img.color;
    if (c.a <= 0.0f) return;
    const std::string& sprite = img.sprite;
    if (sprite == "coin") {
        quad(corners, times(c, ColorRGBA(0.85f, 0.55f, 0.05f, 1)), 2, 0.08f);
        // The lighter disc spans 0.12 to 0.88 of the rectangle, leaving a darker rim of 12% on
        // each side.
        quad({along(corners, 0.12f, 0.12f), along(corners, 0.12f, 0.88f), along(corners, 0.88f, 0.88f),
              along(corners, 0.88f, 0.12f)},
             times(c, ColorRGBA(1, 0.84f, 0.15f, 1)), 2, 0.08f);
        return;
    }
    if (sprite == "joystick_base") {
        quad(corners, times(c, ColorRGBA(0, 0, 0, 0.18f)), 2, 0.03f);
        quad(corners, times(c, ColorRGBA(1, 1, 1, 0.7f)), 3, 0.03f);
        return;
    }
    if (sprite == "joystick_knob") {
        quad(corners, times(c, ColorRGBA(1, 1, 1, 0.9f)), 2, 0.06f);
        return;
    }
    if (sprite == "sound") {
        // A speaker with two waves on a round control.
        quad(corners, times(c, ColorRGBA(0.2f, 0.45f, 0.85f, 1)), 2, 0.06f);
        const ColorRGBA white = times(c, ColorRGBA(1, 1, 1, 1));
        quad({along(corners, 0.24f, 0.4f), along(corners, 0.24f, 0.6f), along(corners, 0.4f, 0.6f),
              along(corners, 0.4f, 0.4f)},
             white, 0, 0);
        // The cone widens from the speaker's body: its left side spans heights 0.4 to 0.6, its
        // right side 0.22 to 0.78.
        quad({along(corners, 0.4f, 0.4f), along(corners, 0.4f, 0.6f), along(corners, 0.58f, 0.78f),
              along(corners, 0.58f, 0.22f)},
             white, 0, 0);
        for (const float x : {0.65f, 0.75f}) {
            // The second bar is the taller one: the first spans heights 0.38 to 0.62, the second
            // 0.3 to 0.7.
            const float h = x < 0.7f ? 0.12f : 0.2f;
            quad({along(corners, x, 0.5f - h), along(corners, x, 0.5f + h),
                  along(corners, x + 0.05f, 0.5f + h), along(corners, x + 0.05f, 0.5f - h)},
                 white, 0, 0);
        }
        return;
    }
    if (sprite == "sound_off") {
        // A red bar across the sound control.
        quad({along(corners, 0.1f, 0.42f), along(corners, 0.1f, 0.58f), along(corners, 0.9f, 0.58f),
              along(corners, 0.9f, 0.42f)},
             times(c, ColorRGBA(0.9f, 0.15f, 0.15f, 1)), 0, 0);
        return;
    }
    if (sprite == "pause") {
        // Two white bars on a round control.
        quad(corners, times(c, ColorRGBA(0.2f, 0.45f, 0.85f, 1)), 2, 0.06f);
        const ColorRGBA white = times(c, ColorRGBA(1, 1, 1, 1));
        // The bars cover 0.33 to 0.44 and 0.56 to 0.67, which keeps the pair centred on the
        // control.
        for (const float x : {0.33f, 0.56f})
            quad({along(corners, x, 0.28f), along(corners, x, 0.72f), along(corners, x + 0.11f, 0.72f),
                  along(corners, x + 0.11f, 0.28f)},
                 white, 0, 0);
        return;
    }
    if (sprite == "hand") {
        // A pointing hand, its fingertip at the top middle touching the screen (the ring).
        const ColorRGBA skin = times(c, ColorRGBA(1, 0.86f, 0.72f, 1));
        const ColorRGBA rim = times(c, ColorRGBA(0.25f, 0.18f, 0.12f, 0.9f));
        // The ring is centred at height 0.92, exactly where the finger's rim ends, so its upper
        // part reaches past the rectangle to 1.12.
        quad({along(corners, 0.22f, 0.72f), along(corners, 0.22f, 1.12f), along(corners, 0.78f, 1.12f),
              along(corners, 0.78f, 0.72f)},
             times(c, ColorRGBA(1, 1, 1, 0.8f)), 3, 0.12f);
        quad({along(corners, 0.15f, -0.05f), along(corners, 0.15f, 0.55f), along(corners, 0.85f, 0.55f),
              along(corners, 0.85f, -0.05f)},
             rim, 2, 0.05f);
        quad({along(corners, 0.19f, 0.0f), along(corners, 0.19f, 0.51f), along(corners, 0.81f, 0.51f),
              along(corners, 0.81f, 0.0f)},
             skin, 2, 0.05f);
        // The finger comes after the palm so that its dark rim stays visible where the two
        // overlap; drawn the other way round, the palm would hide the finger's base.
        quad({along(corners, 0.4f, 0.4f), along(corners, 0.4f, 0.92f), along(corners, 0.6f, 0.92f),
              along(corners, 0.6f, 0.4f)},
             rim, 0, 0);
        quad({along(corners, 0.43f, 0.42f), along(corners, 0.43f, 0.89f), along(corners, 0.57f, 0.89f),
              along(corners, 0.57f, 0.42f)},
             skin, 0, 0);
        return;
    }
    if (sprite == "card") {
        roundedBox(corners, c);
        return;
    }
    if (sprite == "bar_fill") {
        // The dark track takes only the image's alpha, not its tint, and spans the full width so
        // that the unfilled part remains visible.
        quad(corners, ColorRGBA(0, 0, 0, 0.35f * c.a), 0, 0);
        quad(filledCorners(corners, img.fillAmount()), times(c, ColorRGBA(1, 0.8f, 0.15f, 1)), 0, 0);
        return;
    }
    quad(filledCorners(corners, img.fillAmount()), c, 0, 0);
}

// Layout is done in the atlas's baked pixels, then each glyph is placed as a fraction of the box
// through along, so the text follows the rectangle's screen size and rotation. An empty rectangle
// is refused early because its sides are divisors below.
void UiCollector::text(const TextLabel& label, const std::array<Vec2, 4>& corners, Vec2 rectSize,
                       float fontSize) {
    if (!_atlas.loaded() || label.text().empty() || rectSize.x <= 0 || rectSize.y <= 0) return;
    const ColorRGBA face = label.faceColorRGBA();
    if (face.a <= 0.0f) return;
    // Canvas units to baked pixels, and where the block sits in the rectangle (0..1 each way).
    const float toBaked = GlyphAtlas::kBakedSize / std::max(fontSize, 1e-3f);
    // With a baked size of 64, say, a font size of 32 doubles the units: a 200 by 50 rectangle
    // becomes a 400 by 100 box.
    const Vec2 box = rectSize * toBaked;
    int lines = 1;
    for (char ch : label.text()) lines += ch == '\n' ? 1 : 0;
    const float blockHeight = _atlas.lineHeight() * static_cast<float>(lines);
    // The alignment value is read as row * 3 + column, rows from the top. Value 5 is row 1, column
    // 2, giving alignY 0.5 and alignX 1: right-aligned, halfway up.
    const auto a = static_cast<int>(label.alignment);
    const float alignX = static_cast<float>(a % 3) * 0.5f;
    const float alignY = 1.0f - static_cast<float>(a / 3) * 0.5f;
    const float pixelsPerBaked = glm::length(corners[3] - corners[0]) / box.x;
    // Written as a negated test so that a NaN scale is rejected along with zero.
    if (!(pixelsPerBaked > 0.0f)) return;
    const float outline = std::max(label.outlineWidth, kMinimumOutline) * GlyphAtlas::kBakedSize;
    // The smoothing width grows as text shrinks, to stay about as wide on screen: at half a screen
    // pixel per baked pixel it is 1.4 baked pixels.
    const float smoothing = 0.7f / pixelsPerBaked;
    const ColorRGBA rim = label.outlineColorRGBA();

    // For a box 100 high and a block of 60, top is 100, 80 or 60 for top, middle or bottom
    // alignment. A block taller than the box overflows rather than being clipped.
    float top = (box.y - blockHeight) * alignY + blockHeight;  // from the bottom of the box
    size_t start = 0;
    const std::string& s = label.text();
    // The test is <= so that a trailing newline still yields its empty line, matching the count
    // above. On the last line end equals the size, and start then moves past it to finish the
    // loop.
    while (start <= s.size()) {
        const size_t end = std::min(s.find('\n', start), s.size());
        const std::string_view line(s.data() + start, end - start);
        float width = 0;
        for (char ch : line) width += _atlas.glyph(ch).advance;
        float pen = (box.x - width) * alignX;
        // The baseline sits one ascent below the top plus 30% of the rest of the line: with a line
        // height of 80 and an ascent of 60, that is 66 below.
        const float baseline = top - _atlas.ascent() - (_atlas.lineHeight() - _atlas.ascent()) * 0.3f;
        for (char ch : line) {
            const GlyphAtlas::Glyph& g = _atlas.glyph(ch);
            // A glyph with no width in the atlas draws nothing but still moves the pen.
            if (g.u1 > g.u0) {
                const float x0 = (pen + g.x0) / box.x, x1 = (pen + g.x1) / box.x;
                const float y0 = (baseline + g.y0) / box.y, y1 = (baseline + g.y1) / box.y;
                // The v coordinates go in swapped: v1 belongs to the bottom corners and v0 to the
                // top ones.
                glyphQuad({along(corners, x0, y0), along(corners, x0, y1), along(corners, x1, y1),
                           along(corners, x1, y0)},
                          Vec2(g.u0, g.v1), Vec2(g.u1, g.v0), face, rim, outline, smoothing);
            }
            pen += g.advance;
        }
        top -= _atlas.lineHeight();
        start = end + 1;
    }
}

void UiCollector::placeWorldLabel(const TextLabel& label, const Camera& camera, Vec2 shift, bool onAnimal) {
    if (label.text().empty()) return;
    const Vec3 at = label.node().worldPosition() + Vec3(shift.x, 0, shift.y);
    const Vec3 centre = camera.worldToScreenPoint(at);
    if (!(centre.z > camera.nearClip())) return;
    // The label node's own scale grows it (a pen's count pops that way); its parents' do not.
    const float scale = label.node().localScale().y;
    const Vec3 above =
        camera.worldToScreenPoint(at + camera.up() * std::min(label.fontSize, kLargestWorldLabel) * scale);
    const float pixels = std::abs(above.y - centre.y);
    if (pixels < 2.0f) return;
    _placed.push_back(PlacedLabel{&label, Vec2(centre), pixels, onAnimal});
}

// Numbers over a huddle (the sheep in the squid finish's pit) would print over one another: each
// is made no taller than the distance to its nearest neighbour allows, down to a floor at which
// digits still read.
void UiCollector::shrinkCrowdedAnimalLabels() {
    for (PlacedLabel& p : _placed) {
        if (!p.onAnimal) continue;
        float nearest = p.pixels;
        for (const PlacedLabel& q : _placed)
            if (&q != &p && q.onAnimal) nearest = std::min(nearest, glm::length(q.centre - p.centre));
        p.pixels = std::max(p.pixels * kCrowdedLabelFloor, std::min(p.pixels, nearest * kCrowdedLabelShare));
    }
}

void UiCollector::worldLabel(const PlacedLabel& placed) {
    const TextLabel& label = *placed.label;
    const float pixels = placed.pixels;
    const float width = (_atlas.measure(label.text()) / GlyphAtlas::kBakedSize + 0.5f) * pixels;
    const float height = pixels * 1.5f;
    const Vec2 c = placed.centre;
    const std::array<Vec2, 4> corners = {c + Vec2(-width, -height) * 0.5f, c + Vec2(-width, height) * 0.5f,
                                         c + Vec2(width, height) * 0.5f, c + Vec2(width, -height) * 0.5f};
    if (covered(boundsOf(corners))) return;
    // Pixels stand in for canvas units here: the label's size is the projected font size.
    text(label, corners, Vec2(width, height), pixels);
}

void UiCollector::worldImage(const UiImage& img, const Camera& camera) {
    // A sign over a pen: a bar of the pen's progress, two world units wide, hung under the
    // pen's count (which stands at the sign's own point) so the digits stay clear.
    const Vec3 at = img.node().worldPosition() - camera.up() * kSignBarDrop;
    const Vec3 left = camera.worldToScreenPoint(at - Vec3(1, 0, 0));
    const Vec3 right = camera.worldToScreenPoint(at + Vec3(1, 0, 0));
    // Both ends must lie beyond the near plane, as the bar is stretched between their projections.
    if (!(left.z > camera.nearClip()) || !(right.z > camera.nearClip())) return;
    // The thickness follows the projected length: a bar 200 pixels long has a half height of 18,
    // so it is 36 thick.
    const float half = std::abs(right.x - left.x) * 0.09f;
    const Vec2 l(left), r(right);
    const std::array<Vec2, 4> corners = {l - Vec2(0, half), l + Vec2(0, half), r + Vec2(0, half),
                                         r - Vec2(0, half)};
    if (covered(boundsOf(corners))) return;
    quad(corners, ColorRGBA(0, 0, 0, 0.4f), 0, 0);
    quad(filledCorners(corners, img.fillAmount()), times(img.color, ColorRGBA(1, 1, 1, 0.95f)), 0, 0);
}

void UiCollector::roundedBox(const std::array<Vec2, 4>& c, const ColorRGBA& color) {
    // A cross of three boxes and a quarter disc in each corner, none overlapping another, so a
    // translucent colour stays even.
    const float w = glm::length(c[3] - c[0]), h = glm::length(c[1] - c[0]);
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    // At 0.3 of the shorter side, two radii never fill a side, so the middle box keeps a positive
    // size. A 200 by 100 box gets r = 30, sx = 0.15 and sy = 0.3.
    const float r = 0.3f * std::min(w, h);
    const float sx = r / w, sy = r / h;
    // The arcs are smoothed over about a pixel and a half, so they meet the straight edges.
    const float edge = std::min(0.5f, 1.5f / r);
    auto box = [&](float s0, float t0, float s1, float t1) {
        return std::array<Vec2, 4>{along(c, s0, t0), along(c, s0, t1), along(c, s1, t1), along(c, s1, t0)};
    };
    // The middle column takes the full height; the two side strips stop short of the corner
    // squares.
    quad(box(sx, 0, 1 - sx, 1), color, 0, 0);
    quad(box(0, sy, sx, 1 - sy), color, 0, 0);
    quad(box(1 - sx, sy, 1, 1 - sy), color, 0, 0);
    // Each corner square holds the quarter of a disc centred on its inner corner.
    for (const float u : {-1.0f, 1.0f}) {
        for (const float v : {-1.0f, 1.0f}) {
            const float s0 = u < 0 ? 0 : 1 - sx, t0 = v < 0 ? 0 : 1 - sy;
            // The uv range places (0,0) at the square's inner corner: a left-hand square runs from
            // -1 to 0 in u, a right-hand one from 0 to 1.
            const float u0 = u < 0 ? -1 : 0, v0 = v < 0 ? -1 : 0;
            shape(box(s0, t0, s0 + sx, t0 + sy),
                  {Vec2(u0, v0), Vec2(u0, v0 + 1), Vec2(u0 + 1, v0 + 1), Vec2(u0 + 1, v0)}, color, 2, edge);
        }
    }
}

void UiCollector::shape(const std::array<Vec2, 4>& c, const std::array<Vec2, 4>& uv, const ColorRGBA& color,
                        float mode, float smoothing) {
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    // Two triangles share the diagonal from corner 0 to corner 2, and their vertices are written
    // out in full rather than indexed.
    for (int i : kOrder) _vertices.push_back(UiVertex{c[i], uv[i], color, color, mode, 0, smoothing, 0});
}

void UiCollector::quad(const std::array<Vec2, 4>& c, const ColorRGBA& color, float mode, float smoothing) {
    const bool round = mode == 2 || mode == 3;
    // A quad seen in perspective maps its shape coordinates another way than its edges do.
    const bool parallelogram = glm::length((c[0] + c[2]) - (c[1] + c[3])) < 1e-3f * glm::length(c[2] - c[0]);
    if (round && parallelogram) return roundShape(c, color, mode, smoothing);
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    static const Vec2 kUv[4] = {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)};
    for (int i : kOrder) _vertices.push_back(UiVertex{c[i], kUv[i], color, color, mode, 0, smoothing, 0});
}

// A disc or a ring as a polygon round it rather than its whole square: the rasteriser shades
// every fragment of a triangle, and the square's corners and the ring's middle are clear. The
// polygon's edges touch the unit circle from outside, and a ring's hole stays inside the radius
// where the ring is wholly clear, so the same fragments show.
void UiCollector::roundShape(const std::array<Vec2, 4>& c, const ColorRGBA& color, float mode,
                             float smoothing) {
    constexpr int kSides = 12;
    static const std::array<Vec2, kSides + 1> kRound = [] {
        std::array<Vec2, kSides + 1> round;
        const float outer = 1.0f / std::cos(3.14159265f / kSides);
        for (int k = 0; k <= kSides; ++k) {
            const float a = 6.2831853f * static_cast<float>(k % kSides) / kSides;
            round[k] = Vec2(std::cos(a), std::sin(a)) * outer;
        }
        return round;
    }();
    // The ring's hole: its corners lie on the circle where the ring starts to show.
    const float hole = mode == 3 ? (0.84f - smoothing) * std::cos(3.14159265f / kSides) : 0.0f;
    const auto vertex = [&](Vec2 uv) {
        return UiVertex{
            along(c, (uv.x + 1) * 0.5f, (uv.y + 1) * 0.5f), uv, color, color, mode, 0, smoothing, 0};
    };
    for (int k = 0; k < kSides; ++k) {
        const Vec2 a = kRound[k], b = kRound[k + 1];
        if (hole <= 0) {
            for (const Vec2 uv : {Vec2(0), a, b}) _vertices.push_back(vertex(uv));
            continue;
        }
        const Vec2 ia = a * hole, ib = b * hole;
        for (const Vec2 uv : {a, b, ib, a, ib, ia}) _vertices.push_back(vertex(uv));
    }
}

void UiCollector::glyphQuad(const std::array<Vec2, 4>& c, Vec2 uv0, Vec2 uv1, const ColorRGBA& face,
                            const ColorRGBA& outline, float outlineWidth, float smoothing) {
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    const Vec2 uv[4] = {Vec2(uv0.x, uv0.y), Vec2(uv0.x, uv1.y), Vec2(uv1.x, uv1.y), Vec2(uv1.x, uv0.y)};
    ColorRGBA rim = outline;
    // The rim fades with the face: a rim alpha of 0.8 under a face alpha of 0.5 becomes 0.4.
    rim.a *= face.a;
    for (int i : kOrder) _vertices.push_back(UiVertex{c[i], uv[i], face, rim, 1, outlineWidth, smoothing, 0});
}
