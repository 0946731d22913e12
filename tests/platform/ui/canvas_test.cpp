/*
 * Checks the conversion between screen pixels and points in a rectangle's own plane, for an
 * overlay canvas and for one seen through a perspective camera. The canvas's member functions
 * follow its render mode, while the static ones take the camera as an argument, null meaning
 * overlay. The fixture's screenOf and localOf are inverses of each other, and several tests chain
 * them. Tests that cover both modes run the overlay first, because nothing switches the canvas
 * back after useCamera. Conversions that have no answer must return false and leave their output
 * alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {
// A 540 x 960 screen: the canvas is 1080 x 1920 units at half a pixel per unit.
class CanvasTest : public ::testing::Test {
protected:
    // The camera is moved away from the origin and turned on two axes, so a mapping that ignored
    // its position or rotation would give visibly wrong points.
    void SetUp() override {
        camera().setViewportSize(540, 960);
        camera().setFieldOfView(50.0f);
        camera().setPose(Vec3(3, 12, -8), quatFromEuler(Vec3(40, 20, 0)));
    }

    Camera& camera() { return scene.service<VirtualCameraRig>().camera(); }

    // Both fields go together: the mode selects the camera mapping and the pointer names the
    // camera it goes through.
    void useCamera() {
        canvas.renderMode = CanvasRenderMode::ScreenSpaceCamera;
        canvas.camera = &camera();
    }

    RectTransform& addRect(const char* name, SceneNode& parent, Vec2 size = Vec2(200, 100)) {
        auto& rect = scene.createNode(name, &parent).addComponent<RectTransform>();
        rect.sizeDelta = size;
        return rect;
    }

    // Starts outside the screen, so a failed conversion, which leaves the output alone, also shows
    // up in the caller's comparison. EXPECT is used since GoogleTest's ASSERT macros need a
    // function returning void.
    Vec2 screenOf(const RectTransform& rect, Vec2 local) {
        Vec2 screen(-1, -1);
        EXPECT_TRUE(canvas.localToScreenPoint(rect, local, screen));
        return screen;
    }

    Vec2 localOf(const RectTransform& rect, Vec2 screen) {
        Vec2 local(-1, -1);
        EXPECT_TRUE(canvas.screenPointToLocal(rect, screen, local));
        return local;
    }

    Scene scene;
    SceneNode& root = scene.createNode("Canvas");
    Canvas& canvas = root.addComponent<Canvas>();
    RectTransform& rootRect = root.addComponent<RectTransform>();
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

enum class Mode { Overlay, Camera };
const char* nameOf(Mode mode) {
    return mode == Mode::Overlay ? "overlay" : "camera";
}
}  // namespace

TEST_F(CanvasTest, OverlayMapsPixelsToUnitsAroundThePivot) {
    RectTransform& panel = addRect("panel", root);
    panel.setAnchoredPosition(Vec2(100, 200));
    RectTransform& turned = addRect("turned", root);
    turned.setAnchoredPosition(Vec2(100, 200));
    turned.node().setLocalEulerAngles(Vec3(0, 0, 90));
    turned.node().setLocalScale(Vec3(2, 2, 2));

    struct Case {
        const char* name;
        const RectTransform* rect;
        Vec2 screen, local;
    };
    // With the screen's centre at (270, 480) and half a pixel per unit, a canvas point is the
    // pixel offset doubled. The panel's pivot at (100, 200) units is therefore at (270 + 50, 480 +
    // 100) = (320, 580), and 10 pixels right and 10 down from it are (20, -20) units.
    const Case cases[] = {
        {"screen centre in the root", &rootRect, {270, 480}, {0, 0}},
        {"bottom-left corner in the root", &rootRect, {0, 0}, {-540, -960}},
        {"top-right corner in the root", &rootRect, {540, 960}, {540, 960}},
        {"panel's pivot", &panel, {320, 580}, {0, 0}},
        {"right of the panel's pivot", &panel, {330, 570}, {20, -20}},
        // Screen up is the turned panel's +x; its scale halves the distance.
        {"above the turned panel's pivot", &turned, {320, 590}, {10, 0}},
    };
    for (const Case& c : cases) {
        Vec2 local;
        ASSERT_TRUE(Canvas::screenPointToLocalPointInRectangle(*c.rect, c.screen, nullptr, local)) << c.name;
        expectNear(local, c.local, 1e-3f, c.name);
    }
}

TEST_F(CanvasTest, LocalPointsSurviveTheRoundTripThroughTheScreen) {
    // The rectangles are 200 x 100, so the second and third points are corners and the last lies
    // well outside: the mapping covers the whole plane, not just the rectangle.
    const Vec2 localPoints[] = {{0, 0}, {-100, -50}, {100, 50}, {37.5f, -12.25f}, {400, 300}};
    for (const Mode mode : {Mode::Overlay, Mode::Camera}) {
        if (mode == Mode::Camera) useCamera();
        // Each mode gets a fresh set of nodes beside the earlier ones. Names repeat, which does no
        // harm because the rectangles are reached by reference.
        RectTransform& flat = addRect("flat", root);
        flat.setAnchoredPosition(Vec2(-300, 500));
        // Nested under the offset rectangle, so the conversion has to go through the parent's
        // transform as well as its own rotation and uneven scale.
        RectTransform& turned = addRect("turned", flat.node());
        turned.setAnchoredPosition(Vec2(50, -20));
        turned.node().setLocalEulerAngles(Vec3(0, 0, 30));
        turned.node().setLocalScale(Vec3(1.5f, 0.5f, 1));
        // Turned out of the canvas plane: on an overlay its depth is dropped, through the camera
        // it is seen in perspective, and both must be undone exactly.
        RectTransform& tilted = addRect("tilted", root);
        tilted.node().setLocalEulerAngles(Vec3(20, 40, 0));
        for (const RectTransform* rect : {&flat, &turned, &tilted}) {
            for (const Vec2 local : localPoints) {
                const std::string what = std::string(nameOf(mode)) + " " + rect->node().name();
                // The tolerance is in canvas units; 0.02 units are a hundredth of a pixel here.
                expectNear(localOf(*rect, screenOf(*rect, local)), local, 2e-2f, what);
            }
        }
    }
}

TEST_F(CanvasTest, FlatRectanglesMapTheSameThroughTheCameraAsOnAnOverlay) {
    RectTransform& panel = addRect("panel", root);
    panel.setAnchoredPosition(Vec2(-250, 610));
    panel.node().setLocalEulerAngles(Vec3(0, 0, 15));
    // The canvas follows the camera, filling the view from wherever it looks. That is why a
    // rectangle lying in the canvas plane must give the same local point with and without the
    // camera, whatever the pose.
    const Vec3 poses[][2] = {{{0, 0, 0}, {0, 0, 0}}, {{3, 12, -8}, {40, 20, 0}}, {{-5, 7, 4}, {25, 200, 15}}};
    const Vec2 screens[] = {{0, 0}, {270, 480}, {100, 900}, {539, 1}};
    for (const auto& pose : poses) {
        camera().setPose(pose[0], quatFromEuler(pose[1]));
        for (const Vec2 screen : screens) {
            Vec2 viaOverlay, viaCamera;
            ASSERT_TRUE(Canvas::screenPointToLocalPointInRectangle(panel, screen, nullptr, viaOverlay));
            // The render mode is not changed in this test: the camera passed here is what selects
            // the mapping.
            ASSERT_TRUE(Canvas::screenPointToLocalPointInRectangle(panel, screen, &camera(), viaCamera));
            expectNear(viaCamera, viaOverlay, 2e-2f, "camera against overlay");
        }
    }
}

TEST_F(CanvasTest, CameraAddsPerspectiveToARectangleTurnedOutOfThePlane) {
    RectTransform& panel = addRect("panel", root, Vec2(400, 400));
    panel.node().setLocalEulerAngles(Vec3(0, 50, 0));
    // Corners 0 and 1 bound the left edge, 3 and 2 the right one. Both edges are 400 units tall
    // and parallel to the turning axis, so only their distance from the camera can make them
    // differ; the overlay shows each as 200 pixels.
    auto edgeLengths = [&](const Canvas& c) {
        std::array<Vec2, 4> corners;
        EXPECT_TRUE(panel.screenCorners(c, corners));
        return std::array<float, 2>{glm::length(corners[1] - corners[0]),
                                    glm::length(corners[2] - corners[3])};
    };
    const auto flat = edgeLengths(canvas);
    EXPECT_NEAR(flat[0], flat[1], 1e-3f) << "an overlay has no perspective";
    useCamera();
    const auto seen = edgeLengths(canvas);
    EXPECT_GT(std::abs(seen[0] - seen[1]), 1.0f) << "the nearer edge looks longer";
}

TEST_F(CanvasTest, ScreenCornersOfACentredPanel) {
    const RectTransform& panel = addRect("panel", root);
    std::array<Vec2, 4> corners;
    ASSERT_TRUE(panel.screenCorners(canvas, corners));
    // 200 x 100 units are 100 x 50 pixels around (270, 480), so x runs from 220 to 320 and y from
    // 455 to 505. The order is bottom-left, top-left, top-right, bottom-right, and code that picks
    // corners by index depends on it.
    const Vec2 expected[4] = {{220, 455}, {220, 505}, {320, 505}, {320, 455}};
    for (int i = 0; i < 4; ++i) expectNear(corners[i], expected[i], 1e-3f, "corner " + std::to_string(i));
}

TEST_F(CanvasTest, NoPointWhereThePlaneCannotBeHit) {
    // On an overlay the line of sight runs straight along the canvas's depth, so it is parallel to
    // this plane and does not cross it at one point.
    RectTransform& edgeOn = addRect("edge-on", root);
    edgeOn.node().setLocalEulerAngles(Vec3(0, 90, 0));
    // With no extent along x, many local points share one place on the screen, and the transform
    // has no inverse.
    RectTransform& flattened = addRect("flattened", root);
    flattened.node().setLocalScale(Vec3(0, 1, 1));
    // The camera's distance follows from its field of view: half the canvas's height over the
    // tangent of half the angle, 960 / tan(25°), is about 2059 units. At -5000 the rectangle is
    // far behind it.
    RectTransform& behind = addRect("behind the camera", root);
    // Canvas +z points away from the camera; the camera stands some 2000 units in front of it.
    behind.node().setLocalPosition(Vec3(0, 0, -5000));

    struct Case {
        const RectTransform* rect;
        const Camera* camera;
    };
    const Case cases[] = {
        {&edgeOn, nullptr}, {&flattened, nullptr}, {&flattened, &camera()}, {&behind, &camera()}};
    for (const Case& c : cases) {
        // A recognisable value that must survive the failure, so callers may keep an earlier point
        // in the same variable.
        Vec2 local(7, 7);
        EXPECT_FALSE(Canvas::screenPointToLocalPointInRectangle(*c.rect, Vec2(270, 480), c.camera, local))
            << c.rect->node().name();
        EXPECT_EQ(local, Vec2(7, 7)) << "untouched";
    }
    Vec2 screen(7, 7);
    // The opposite direction fails too: a point behind the camera has no place on the screen,
    // though dividing by its negative depth would yield one.
    EXPECT_FALSE(Canvas::localPointInRectangleToScreenPoint(behind, Vec2(0, 0), &camera(), screen));
    EXPECT_EQ(screen, Vec2(7, 7));
}

TEST_F(CanvasTest, RectangleWithoutACanvasIsReported) {
    RectTransform& loose = scene.createNode("loose").addComponent<RectTransform>();
    LogCapture log;
    Vec2 local(7, 7);
    EXPECT_FALSE(Canvas::screenPointToLocalPointInRectangle(loose, Vec2(1, 1), nullptr, local));
    // Unlike the unhittable planes above, this is a mistake in the scene's setup, so besides
    // returning false it logs one error naming the node in quotes.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"loose\""), std::string::npos) << log.errors()[0];
}

// A joystick shows its base under the finger by converting into the canvas's rectangle, then
// measures the finger in the base's own rectangle.
TEST_F(CanvasTest, BasePlacedUnderTheFingerSeesTheFingerAtItsCentre) {
    RectTransform& base = addRect("base", root, Vec2(300, 300));
    const Vec2 touch(123, 456);
    for (const Mode mode : {Mode::Overlay, Mode::Camera}) {
        if (mode == Mode::Camera) useCamera();
        // The base is anchored at the centre of the root, whose pivot is its centre too, so a
        // point local to the root can serve directly as an anchored position. The touch gives
        // ((123 - 270) * 2, (456 - 480) * 2) = (-294, -48).
        base.setAnchoredPosition(localOf(rootRect, touch));
        expectNear(localOf(base, touch), Vec2(0, 0), 1e-2f, nameOf(mode));
        // 30 pixels right is 60 units at half a pixel per unit.
        expectNear(localOf(base, touch + Vec2(30, 0)), Vec2(60, 0), 1e-2f, nameOf(mode));
    }
}

// The flying coin: placed in the counter's grandparent under a screen point, then moved under
// the counter keeping its world pose; it must stay where it was on the screen.
TEST_F(CanvasTest, ReparentingKeepingTheWorldPoseKeepsTheScreenPosition) {
    RectTransform& hud = addRect("hud", root, Vec2(900, 300));
    hud.setAnchoredPosition(Vec2(0, 700));
    hud.node().setLocalScale(Vec3(1.5f, 1.5f, 1.5f));
    RectTransform& counter = addRect("counter", hud.node(), Vec2(120, 120));
    counter.setAnchoredPosition(Vec2(-200, 10));
    counter.node().setLocalScale(Vec3(0.8f, 0.8f, 0.8f));
    counter.node().setLocalEulerAngles(Vec3(0, 0, 10));
    for (const Mode mode : {Mode::Overlay, Mode::Camera}) {
        if (mode == Mode::Camera) useCamera();
        // Made under a node without a canvas and then moved to the root with its world pose kept,
        // so it arrives with a local position that has nothing to do with the target point.
        RectTransform& icon = addRect("icon", scene.createNode("spawned"), Vec2(50, 50));
        icon.node().setParent(&root, true);
        const Vec2 point(400, 200);
        // setAnchoredPosition changes x and y and keeps z. Clearing all three first puts the icon
        // in the canvas plane; a leftover depth would shift it on the screen in camera mode.
        icon.node().setLocalPosition(Vec3(0, 0, 0));
        icon.setAnchoredPosition(localOf(rootRect, point));
        expectNear(screenOf(icon, Vec2(0, 0)), point, 1e-2f, nameOf(mode));

        // The counter brings a scale of 1.5 * 0.8 = 1.2, a turn of 10 degrees and an offset, so
        // the icon's local values must change for its pivot to stay on the same pixel.
        icon.node().setParent(&counter.node(), true);
        expectNear(screenOf(icon, Vec2(0, 0)), point, 1e-2f, nameOf(mode));
    }
}
