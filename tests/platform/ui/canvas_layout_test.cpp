/*
 * Checks how a canvas designed for 1080 x 1920 units is scaled and laid out again when the
 * screen's size or insets change. The fixture's resize feeds the camera's viewport and the
 * SafeArea service, then refreshes the canvas; the tests read back the scale factor, the safe
 * rectangle or the corners of rectangles in pixels. Rectangles are positioned against the screen
 * of the moment, so a test about moving them resizes once before adding them and again afterwards.
 * The last test covers which insets SafeArea accepts and how the canvas cuts those that do not
 * fit.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/safe_area_fitter.h"

// A canvas whose layout is made for the 1080 x 1920 reference and fitted inside the screen's
// safe area, with an overlay mapping (canvas units times the scale factor give pixels).
namespace {
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-2f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-2f) << what;
}

class CanvasLayoutTest : public ::testing::Test {
protected:
    CanvasLayoutTest() { canvas.scaleMode = CanvasScaleMode::FitInside; }

    // Size and insets are both in place before the single refresh, so the layout is not made for a
    // new size with old insets. Leaving out the insets clears those of the previous call.
    void resize(int w, int h, ScreenInsets insets = {}) {
        scene.service<VirtualCameraRig>().camera().setViewportSize(w, h);
        scene.service<SafeArea>().setInsets(insets);
        canvas.refreshLayout();
    }

    // Anchors and size are assigned before the position, because setAnchoredPosition turns its
    // argument into a local position using the anchors as they are at that moment. The pivot stays
    // at its default, the centre, which the expected numbers below count on.
    RectTransform& addRect(const char* name, SceneNode& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size,
                           Vec2 position) {
        auto& rect = scene.createNode(name, &parent).addComponent<RectTransform>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.sizeDelta = size;
        rect.setAnchoredPosition(position);
        return rect;
    }

    // The rectangle's place in screen pixels.
    Rect onScreen(const RectTransform& rect) {
        // Corners run from bottom-left (0) over top-left to top-right (2), so two opposite ones
        // give the rectangle. This holds only for rectangles that are not rotated.
        std::array<Vec2, 4> c;
        EXPECT_TRUE(rect.screenCorners(canvas, c));
        return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }

    // Members are initialised in the order they are declared: the scene must come before the root
    // node made in it, and the root before its components. The constructor's body runs after all
    // of them, so it can already use the canvas.
    Scene scene;
    SceneNode& root = scene.createNode("Canvas");
    RectTransform& rootRect = root.addComponent<RectTransform>();
    Canvas& canvas = root.addComponent<Canvas>();
};
}  // namespace

TEST_F(CanvasLayoutTest, ReferenceFitsInsideTheSafeAreaBothWays) {
    struct Case {
        int w, h;
        ScreenInsets insets;
        float scale;
    };
    // The insets read left, right, top, bottom. The expected scale is the smaller of safe width /
    // 1080 and safe height / 1920. With 300 pixels cut off above and below, 2532 leaves 1932: 1932
    // / 1920 = 1.006 is less than 1170 / 1080 = 1.083, so the height decides.
    const Case cases[] = {
        {540, 960, {}, 0.5f},                               // the reference shape
        {1170, 2532, {}, 1170.0f / 1080.0f},                // taller: width decides
        {1280, 720, {}, 720.0f / 1920.0f},                  // landscape: height decides
        {900, 900, {}, 900.0f / 1920.0f},                   // square
        {1170, 2532, {0, 0, 300, 300}, 1932.0f / 1920.0f},  // deep insets make height decide
        {1280, 720, {100, 100, 0, 60}, 660.0f / 1920.0f},
    };
    for (const Case& c : cases) {
        resize(c.w, c.h, c.insets);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f) << what;
        const float s = canvas.scaleFactor();
        const Rect safe = canvas.safeRect();
        // As the smaller ratio is used, the safe area holds at least the reference size on both
        // axes, and the spare room goes to the other one: 1170 x 2532 gives 1080 x 2337 units.
        EXPECT_GE(safe.width, 1080.0f - 1e-2f) << what;
        EXPECT_GE(safe.height, 1920.0f - 1e-2f) << what;
        // Taking off the canvas's own corner moves the origin to the bottom-left of the screen,
        // from where pixels and insets are counted.
        expectRect(Rect{(safe.x - canvas.rect().x) * s, (safe.y - canvas.rect().y) * s, safe.width * s,
                        safe.height * s},
                   Rect{c.insets.left, c.insets.bottom, c.w - c.insets.left - c.insets.right,
                        c.h - c.insets.bottom - c.insets.top},
                   what + " safe area in pixels");
    }
}

TEST_F(CanvasLayoutTest, MatchWidthKeepsTheWidthWhateverTheHeight) {
    // Replaces the mode set by the fixture. Fitting inside would give 720 / 1920 = 0.375 here, so
    // the expected 1.185 shows that the height is ignored.
    canvas.scaleMode = CanvasScaleMode::MatchWidth;
    resize(1280, 720);
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1280.0f / 1080.0f);
}

// Made on the reference screen, then shown on others: anchored rectangles keep their distance
// from the anchors' edges, stretched ones their margins, inactive ones move along, and the
// fitted node tracks the safe area.
TEST_F(CanvasLayoutTest, RefreshMovesRectanglesToTheirAnchorsOnTheNewScreen) {
    resize(540, 960);
    SceneNode& safeNode = scene.createNode("Safe", &root);
    safeNode.addComponent<SafeAreaFitter>();
    auto& safeRect = safeNode.addComponent<RectTransform>();
    safeRect.anchorMin = Vec2(0, 0);
    safeRect.anchorMax = Vec2(1, 1);
    safeRect.sizeDelta = Vec2(0, 0);
    RectTransform& corner =
        addRect("TopRight", safeNode, Vec2(1, 1), Vec2(1, 1), Vec2(100, 60), Vec2(-80, -50));
    RectTransform& band = addRect("Band", safeNode, Vec2(0, 0), Vec2(1, 0), Vec2(-40, 200), Vec2(0, 120));
    RectTransform& inBand =
        addRect("InBand", band.node(), Vec2(0, 1), Vec2(0, 1), Vec2(50, 50), Vec2(30, -30));
    // Switched off once its child is in place, so the refresh below meets a rectangle that is
    // inactive itself and one that is inactive through its parent.
    band.node().setActive(false);
    RectTransform& middle =
        addRect("Middle", safeNode, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(200, 100), Vec2(0, 300));

    const ScreenInsets notch{0, 0, 120, 90};
    resize(1170, 2532, notch);
    const float s = canvas.scaleFactor();
    const float top = 2532.0f - notch.top, bottom = notch.bottom;
    // The width decides: s = 1170 / 1080 = 1.083. The pivot is 80 units left of the safe area's
    // right edge and half the width is 50, so the left edge lies 130 units in, at about 1029
    // pixels.
    expectRect(onScreen(corner), Rect{1170 - (80 + 50) * s, top - (50 + 30) * s, 100 * s, 60 * s}, "corner");
    expectRect(onScreen(band), Rect{20 * s, bottom + 20 * s, 1170 - 40 * s, 200 * s}, "band");
    // Added up from the safe area's corner: the band starts 20 units in and its top is at 20 + 200
    // = 220. The child's centre is 30 right of and 30 below that corner, and half its size is 25,
    // giving (25, 165) units.
    expectRect(onScreen(inBand), Rect{(20 + 30 - 25) * s, bottom + (220 - 30 - 25) * s, 50 * s, 50 * s},
               "child of the inactive band");
    // The middle of the safe area, (90 + 2412) / 2 = 1251, not that of the screen, 1266.
    const float midY = (bottom + top) * 0.5f;
    expectRect(onScreen(middle), Rect{585 - 100 * s, midY + 250 * s, 200 * s, 100 * s}, "middle");
    EXPECT_NEAR(corner.anchoredPosition().x, -80, 1e-3f);
    EXPECT_NEAR(corner.anchoredPosition().y, -50, 1e-3f);

    // Back to the first screen, everything is where it was made.
    resize(540, 960);
    // At half a pixel per unit the 130 and 80 units from the corner become 65 and 40 pixels.
    expectRect(onScreen(corner), Rect{540 - 65, 960 - 40, 50, 30}, "corner back home");
    expectRect(onScreen(safeRect), Rect{0, 0, 540, 960}, "safe area back home");
}

TEST_F(CanvasLayoutTest, RefreshOnAnUnchangedScreenMovesNothing) {
    resize(768, 1024);
    RectTransform& r = addRect("R", root, Vec2(1, 0), Vec2(1, 0), Vec2(10, 10), Vec2(-20, 20));
    // A tween or a drag moved it: only a change of screen re-anchors it.
    r.node().setLocalPosition(r.node().localPosition() + Vec3(7, 0, 0));
    const Vec3 moved = r.node().localPosition();
    canvas.refreshLayout();
    // Compared exactly, so even a tiny drift from working the position out again would fail.
    EXPECT_EQ(r.node().localPosition(), moved);
}

TEST(SafeArea, RejectsInsetsThatAreNotPixelCountsAndCutsThoseTooLarge) {
    Scene scene;
    SafeArea& area = scene.service<SafeArea>();
    area.setInsets({10, 20, 30, 40});
    LogCapture log;
    area.setInsets({-1, 0, 0, 0});
    area.setInsets({0, std::nanf(""), 0, 0});
    EXPECT_EQ(log.errors().size(), 2u);
    // One bad value rejects the whole set: the valid zeros beside it are not taken over either.
    EXPECT_EQ(area.insets(), (ScreenInsets{10, 20, 30, 40}));

    // Insets wider than the screen leave it one pixel, shared as the insets are.
    SceneNode& root = scene.createNode("Canvas");
    Canvas& canvas = root.addComponent<Canvas>();
    scene.service<VirtualCameraRig>().camera().setViewportSize(101, 201);
    // Sideways 200 pixels are asked for and 100 can be given, so each side is halved: 150 to 75,
    // 50 to 25. Upwards, the bottom gets all 200 pixels, as the top asks for none.
    area.setInsets({150, 50, 0, 300});
    const ScreenInsets cut = canvas.safeInsets();
    EXPECT_NEAR(cut.left, 75.0f, 1e-4f);
    EXPECT_NEAR(cut.right, 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cut.top, 0.0f);
    EXPECT_NEAR(cut.bottom, 200.0f, 1e-4f);
}
