#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "app/render/gl_renderer.h"
#include "app/render/glyph_atlas.h"
#include "app/render/instance_batcher.h"
#include "app/render/scene_collector.h"
#include "app/render/ui_collector.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

namespace {
// Edges in screen pixels with y growing upwards, so bottom is the smaller y. The expected values
// below are brace-initialised and depend on this member order.
struct Box {
    float left, bottom, right, top;
};

Box boundsOf(const std::vector<UiVertex>& v, size_t first, size_t count) {
    // Starts inside out so that the first vertex replaces all four edges. A count of 0 returns
    // this inverted box; the range itself is not checked against the vector's size.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = first; i < first + count; ++i) {
        b.left = std::min(b.left, v[i].position.x);
        b.right = std::max(b.right, v[i].position.x);
        b.bottom = std::min(b.bottom, v[i].position.y);
        b.top = std::max(b.top, v[i].position.y);
    }
    return b;
}

// A 540 x 960 screen under the 1080 x 1920 reference canvas: half a pixel per canvas unit.
class UiCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Half the reference size on both axes, so the scale is 0.5 whether it is taken from the
        // width or the height.
        scene.service<VirtualCameraRig>().camera().setViewportSize(540, 960);
        canvas = &scene.createNode("Canvas");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>();
        scene.start();
    }

    UiImage& image(Vec2 anchor, Vec2 size, Vec2 position) {
        SceneNode& n = scene.createNode("Image", canvas);
        auto& r = n.addComponent<RectTransform>();
        // Both anchors sit on one point, which makes sizeDelta the whole size of the rectangle
        // instead of an addition to a stretched span.
        r.anchorMin = r.anchorMax = anchor;
        r.sizeDelta = size;
        r.setAnchoredPosition(position);
        return n.addComponent<UiImage>();
    }

    Scene scene;
    SceneNode* canvas = nullptr;
    GlyphAtlas atlas;  // no font: text draws as nothing
};
}  // namespace

TEST_F(UiCollectorTest, AnchoredRectangleLandsOnTheScaledScreen) {
    struct Case {
        Vec2 anchor, size, position;
        Box expected;
    };
    // In the first case the anchor is the screen's corner (540, 960). The offset (-300, -90)
    // halves to (-150, -45), putting the centre at (390, 915), and 90 units become 45 pixels, so x
    // runs from 367.5 to 412.5 and y from 892.5 to 937.5.
    const Case cases[] = {
        // top-right corner icon, as the coin counter is laid out
        {Vec2(1, 1), Vec2(90, 90), Vec2(-300, -90), {367.5f, 892.5f, 412.5f, 937.5f}},
        // centred panel
        {Vec2(0.5f, 0.5f), Vec2(200, 100), Vec2(0, 0), {220, 455, 320, 505}},
        // bottom-left
        {Vec2(0, 0), Vec2(100, 100), Vec2(50, 50), {0, 0, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.left);
        UiImage& img = image(c.anchor, c.size, c.position);
        UiCollector ui(atlas);
        ui.collect(scene, scene.service<VirtualCameraRig>().camera());
        // Stops the test on a wrong count, because boundsOf would otherwise index past the end of
        // a shorter vector.
        ASSERT_EQ(ui.vertices().size(), 6u);
        const Box b = boundsOf(ui.vertices(), 0, 6);
        EXPECT_NEAR(b.left, c.expected.left, 0.01f);
        EXPECT_NEAR(b.bottom, c.expected.bottom, 0.01f);
        EXPECT_NEAR(b.right, c.expected.right, 0.01f);
        EXPECT_NEAR(b.top, c.expected.top, 0.01f);
        // The image must be gone before the next case, or two images would give twelve vertices
        // and fail the size check.
        scene.destroy(img.node());
        scene.flushDestroyed();
    }
}

TEST_F(UiCollectorTest, HiddenAndClearImagesDrawNothing) {
    image(Vec2(0.5f, 0.5f), Vec2(10, 10), Vec2(0, 0)).node().setActive(false);
    // This node stays active, so its zero alpha alone has to keep it out.
    image(Vec2(0.5f, 0.5f), Vec2(10, 10), Vec2(0, 0)).color = ColorRGBA(1, 1, 1, 0);
    UiCollector ui(atlas);
    ui.collect(scene, scene.service<VirtualCameraRig>().camera());
    EXPECT_TRUE(ui.vertices().empty());
}

TEST(UiCollectorFillTest, FillTakesTheRightHandSideOff) {
    // The order is bottom-left, top-left, top-right, bottom-right, so indices 2 and 3 are the side
    // that moves.
    const std::array<Vec2, 4> corners = {Vec2(10, 0), Vec2(10, 20), Vec2(110, 20), Vec2(110, 0)};
    // The width is 100, so a fill of 0.25 puts the right side at 10 + 25 = 35. The last two fills
    // lie outside 0..1 and must clamp; unclamped they would give -90 and 310.
    const std::pair<float, float> cases[] = {{0.0f, 10}, {0.25f, 35}, {1.0f, 110}, {-1.0f, 10}, {3.0f, 110}};
    for (const auto& [fill, right] : cases) {
        const auto c = UiCollector::filledCorners(corners, fill);
        EXPECT_FLOAT_EQ(c[0].x, 10) << fill;
        EXPECT_FLOAT_EQ(c[2].x, right) << fill;
        EXPECT_FLOAT_EQ(c[3].x, right) << fill;
        EXPECT_FLOAT_EQ(c[2].y, 20) << fill;
    }
}

TEST(GlyphAtlasTest, MissingOrDamagedFontNamesTheFile) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(atlas.loaded());
    // This load reuses the atlas and the error string after a failure. The earlier message does
    // not contain this file's name, so a stale error cannot satisfy the next check.
    EXPECT_FALSE(atlas.load(HERDING_TEST_DATA_DIR "/render/not_a_font.ttf", error));
    EXPECT_NE(error.find("not_a_font.ttf"), std::string::npos);
    EXPECT_FALSE(atlas.loaded());
}

TEST(GlyphAtlasTest, BakesPrintableCharacters) {
    GlyphAtlas atlas;
    std::string error;
    // Needs this system font to be installed; without it the test stops here instead of comparing
    // metrics of an empty atlas.
    ASSERT_TRUE(atlas.load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error)) << error;
    EXPECT_GT(atlas.glyph('W').advance, atlas.glyph('i').advance);
    EXPECT_GT(atlas.glyph('A').u1, atlas.glyph('A').u0);
    // The width of a text is that of its widest line. Adding the lines up would make the left side
    // larger.
    EXPECT_FLOAT_EQ(atlas.measure("ab\nabc"), atlas.measure("abc"));
    // Characters outside the atlas draw as a question mark, not as nothing.
    EXPECT_FLOAT_EQ(atlas.glyph('\x01').advance, atlas.glyph('?').advance);
}

// A pen's count floats in the world; when the camera brings it under the HUD it is left out
// rather than drawn through the bar, and it shows again once it is clear.
TEST_F(UiCollectorTest, WorldLabelUnderAScreenElementIsLeftOut) {
    // The fixture's atlas has no font, so with it the label would add no vertices even in the
    // clear position.
    GlyphAtlas font;
    std::string error;
    ASSERT_TRUE(font.load(GlRenderer::kDefaultFont, error)) << error;
    Camera& cam = scene.service<VirtualCameraRig>().camera();
    // Ten units back from the plane z = 0 in which the label moves; the 10 in `top` below is this
    // distance.
    cam.setPose(Vec3(0, 0, -10), Quat(1, 0, 0, 0));
    image(Vec2(0.5f, 1), Vec2(1080, 200), Vec2(0, -100));  // a bar over the top of the screen
    SceneNode& count = scene.createNode("Count");
    count.addComponent<TextLabel>().setText("8");
    count.getComponent<TextLabel>()->fontSize = 1.0f;

    // Moves the one label and returns the vertex count of the whole scene, bar included.
    auto drawn = [&](Vec3 at) {
        count.setLocalPosition(at);
        UiCollector ui(font);
        ui.collect(scene, cam);
        return ui.vertices().size();
    };
    const size_t bar = 6;
    // Half the visible height at the label's distance. At 0.95 of it the label's origin is about
    // 936 pixels up, inside the bar, which covers 860 to 960; at 0 it is at 480, well below.
    const float top = 10.0f * std::tan(glm::radians(cam.fieldOfView() * 0.5f));
    EXPECT_EQ(drawn(Vec3(0, top * 0.95f, 0)), bar);
    EXPECT_GT(drawn(Vec3(0, 0, 0)), bar);
}

TEST_F(UiCollectorTest, ButtonIsARaisedRoundedSlabUnderItsLabel) {
    UiImage& face = image(Vec2(0.5f, 0.5f), Vec2(400, 160), Vec2(0, 0));
    face.color = ColorRGBA(0.2f, 0.6f, 0.3f, 1);
    // The Button on the same node is what turns the plain six-vertex image into the layered slab.
    face.node().addComponent<Button>();
    UiCollector ui(atlas);
    ui.collect(scene, scene.service<VirtualCameraRig>().camera());
    // Two slabs (edge, then face) of three boxes and four rounded corners each.
    ASSERT_EQ(ui.vertices().size(), 2u * 7u * 6u);
    const auto& v = ui.vertices();
    // The edge is emitted before the face, 42 vertices each, so the face is painted over it.
    const Box edge = boundsOf(v, 0, 42), top = boundsOf(v, 42, 42);
    // 400 units are 200 pixels, centred on x = 270.
    EXPECT_NEAR(top.left, 170, 0.01f);
    EXPECT_NEAR(top.right, 370, 0.01f);
    // The edge has to reach below the face and be darker, or the button would look flat.
    EXPECT_LT(edge.bottom, top.bottom);
    EXPECT_LT(v[0].color.g, v[42].color.g);
    int corners = 0;
    // Mode 2 is what the rounded corner boxes carry, so this tells them apart from the straight
    // ones.
    for (const UiVertex& vertex : v) corners += vertex.mode == 2 ? 1 : 0;
    EXPECT_EQ(corners, 2 * 4 * 6);
}

namespace {
// The triangles of one mode that hold `p`, and the shape coordinates interpolated there.
int trianglesOver(const std::vector<UiVertex>& v, float mode, Vec2 p, Vec2& uv) {
    int over = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        if (v[i].mode != mode) continue;
        const Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const float wb = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / area;
        const float wc = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / area;
        if (wb < 0 || wc < 0 || wb + wc > 1) continue;
        ++over;
        uv = v[i].uv * (1 - wb - wc) + v[i + 1].uv * wb + v[i + 2].uv * wc;
    }
    return over;
}

float areaOf(const std::vector<UiVertex>& v, float mode) {
    float sum = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        if (v[i].mode != mode) continue;
        const Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}
}  // namespace

// Discs and rings are polygons round what shows of them, not whole squares: every point of the
// disc, and of the ring's band, is drawn once with its own shape coordinates, and the square's
// corners and the ring's hole, which are clear, are not drawn at all.
TEST_F(UiCollectorTest, DiscsAndRingsCoverWhatShowsOfThemAndLittleElse) {
    // The joystick's base: a disc under a ring, 100 pixels across, centred on (270, 480).
    image(Vec2(0.5f, 0.5f), Vec2(200, 200), Vec2(0, 0)).sprite = "joystick_base";
    UiCollector ui(atlas);
    ui.collect(scene, scene.service<VirtualCameraRig>().camera());
    const auto& v = ui.vertices();
    const Vec2 centre(270, 480);
    constexpr float kRadius = 50, kRingSoftness = 0.03f;
    // The grid is off the polygons' edges, which two triangles share.
    for (float y = -1.3013f; y <= 1.3f; y += 0.0497f) {
        for (float x = -1.2987f; x <= 1.3f; x += 0.0511f) {
            const Vec2 shape(x, y);
            const float r = glm::length(shape);
            Vec2 uv;
            const int disc = trianglesOver(v, 2, centre + shape * kRadius, uv);
            if (disc == 1) {
                EXPECT_LT(glm::length(uv - shape), 1e-3f) << "disc at " << x << ", " << y;
            }
            if (r < 0.99f || r > 1.04f) {
                EXPECT_EQ(disc, r < 1 ? 1 : 0) << "disc at " << x << ", " << y;
            }
            const int ring = trianglesOver(v, 3, centre + shape * kRadius, uv);
            if (ring == 1) {
                EXPECT_LT(glm::length(uv - shape), 1e-3f) << "ring at " << x << ", " << y;
            }
            if (r > 0.84f - kRingSoftness + 0.01f && r < 0.99f) {
                EXPECT_EQ(ring, 1) << "ring at " << x << ", " << y;
            }
            if (r < 0.75f || r > 1.04f) {
                EXPECT_EQ(ring, 0) << "ring at " << x << ", " << y;
            }
        }
    }
    const float square = 4 * kRadius * kRadius;
    EXPECT_LT(areaOf(v, 2), 0.82f * square);
    EXPECT_LT(areaOf(v, 3), 0.45f * square);
}

namespace {
// Sheep as the game builds them: a root holding the model ("Body") and a number label beside it.
SceneNode& numberedSheep(Scene& scene, Vec3 at, const std::string& number) {
    SceneNode& root = scene.createNode("Sheep");
    root.setLocalPosition(at);
    SceneNode& body = scene.createNode("Body", &root);
    auto& r = body.addComponent<SkinnedMeshRenderer>();
    r.shape = "sheep";
    r.localBoundsExtents = Vec3(0.5f, 0.5f, 0.7f);
    SceneNode& label = scene.createNode("Number", &root);
    label.setLocalPosition(Vec3(0, 1.2f, 0));
    label.addComponent<TextLabel>().setText(number);
    label.getComponent<TextLabel>()->fontSize = 1.0f;
    return label;
}

// The height on the screen of the first glyph drawn.
float firstGlyphHeight(const std::vector<UiVertex>& v) {
    if (v.size() < 6) return 0;
    const Box b = boundsOf(v, 0, 6);
    return b.top - b.bottom;
}
}  // namespace

// Numbers over sheep standing inside one another go where their sheep are drawn, apart, and
// shrink until they no longer print over one another; a lone sheep's and anything else keep
// their size.
TEST_F(UiCollectorTest, NumbersOverAHuddleFollowTheirSheepAndShrinkToStayApart) {
    GlyphAtlas font;
    std::string error;
    ASSERT_TRUE(font.load(GlRenderer::kDefaultFont, error)) << error;
    Camera& cam = scene.service<VirtualCameraRig>().camera();
    cam.setPose(Vec3(0, 12, -6), lookRotation(Vec3(0, -12, 6)));

    auto drawnHeight = [&](Scene& s, const SceneNode* unrelated) {
        s.service<VirtualCameraRig>().camera().setViewportSize(540, 960);
        s.service<VirtualCameraRig>().camera().setPose(cam.position(), cam.rotation());
        s.start();
        SceneCollector collector;
        InstanceBatcher batcher;
        collector.collect(s, batcher);
        if (unrelated) {
            EXPECT_FALSE(collector.animalShiftOf(*unrelated).has_value());
        }
        UiCollector ui(font);
        ui.collect(s, s.service<VirtualCameraRig>().camera(), &collector);
        return firstGlyphHeight(ui.vertices());
    };

    Scene alone;
    numberedSheep(alone, Vec3(0, 0, 0), "7");
    const float single = drawnHeight(alone, nullptr);
    ASSERT_GT(single, 0.0f);

    Scene huddle;
    SceneNode& first = numberedSheep(huddle, Vec3(0, 0, 0), "7");
    SceneNode& second = numberedSheep(huddle, Vec3(0, 0, 0), "8");
    SceneNode& pen = huddle.createNode("PenCount");
    pen.addComponent<TextLabel>().setText("3");
    const float crowded = drawnHeight(huddle, &pen);
    EXPECT_LT(crowded, single * 0.95f) << "numbers over a huddle shrink";
    EXPECT_GT(crowded, single * 0.4f) << "but stay readable";

    SceneCollector collector;
    InstanceBatcher batcher;
    collector.collect(huddle, batcher);
    const std::optional<Vec2> a = collector.animalShiftOf(first), b = collector.animalShiftOf(second);
    ASSERT_TRUE(a && b);
    EXPECT_GT(glm::length(*a - *b), 0.3f) << "each number follows its own sheep apart";
}
