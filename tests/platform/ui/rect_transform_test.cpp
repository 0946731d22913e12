/*
 * Checks how anchors, pivot, size delta and the parent's rectangle together give a rectangle its
 * size and its node a local position. Setting an anchored position writes the node's local
 * position at once, from the anchors and pivots of that moment, so the tests fill in those fields
 * first. Sizes are read back without any refresh, even after the screen has changed. SetUp gives
 * the canvas a screen of its reference size, so a unit is a pixel until a test picks another
 * viewport.
 */
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {
class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.service<VirtualCameraRig>().camera().setViewportSize(1080, 1920);
        root.addComponent<Canvas>();
        root.addComponent<RectTransform>();
    }

    RectTransform& addRect(const char* name, SceneNode& parent, Vec2 size = Vec2(100, 100)) {
        auto& rect = scene.createNode(name, &parent).addComponent<RectTransform>();
        rect.sizeDelta = size;
        return rect;
    }

    Scene scene;
    SceneNode& root = scene.createNode("Canvas");
};

// EXPECT_FLOAT_EQ allows four units in the last place, a margin that shrinks with the value, so an
// expected 0 has to be met practically exactly.
void expectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}
}  // namespace

TEST_F(RectTransformTest, CentreAnchorsMakeAnchoredAndLocalPositionAgree) {
    RectTransform& panel = addRect("panel", root, Vec2(300, 200));
    RectTransform& handle = addRect("handle", panel.node());
    // With both pivots and anchors at the centre, the anchor reference point is the parent's own
    // origin, so the two positions share their x and y whatever the parent's size. The nested
    // handle shows it for a parent that is not the canvas.
    for (RectTransform* rect : {&panel, &handle}) {
        rect->node().setLocalPosition(Vec3(0, 0, 3));
        rect->setAnchoredPosition(Vec2(12, -7));
        EXPECT_EQ(rect->node().localPosition(), Vec3(12, -7, 3)) << "z is kept";

        // The reverse direction: the anchored position follows a node that was moved directly.
        rect->node().setLocalPosition(Vec3(-40, 25, 0));
        EXPECT_EQ(rect->anchoredPosition(), Vec2(-40, 25));
    }
}

TEST_F(RectTransformTest, AnchoredPositionIsMeasuredFromTheAnchorReferencePoint) {
    struct Case {
        const char* name;
        Vec2 parentPivot, anchorMin, anchorMax, pivot;
        Vec3 expectedLocal;  // for an anchored position of (10, 5) in a 200 x 100 parent
    };
    // The local position is the reference point, seen from the parent's pivot, plus the anchored
    // position. A centred 200 x 100 parent spans -100 to 100 and -50 to 50, so bottom-left gives
    // (-100 + 10, -50 + 5) = (-90, -45). Between stretched anchors the child's pivot picks the
    // point: (1, 1) means the top-right corner, (100, 50). With the parent's pivot in its corner
    // the centre itself lies at (100, 50).
    const Case cases[] = {
        {"bottom-left anchor", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {-90, -45, 0}},
        {"top-right anchor", {0.5f, 0.5f}, {1, 1}, {1, 1}, {0.5f, 0.5f}, {110, 55, 0}},
        {"stretched, pivot bottom-left", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0, 0}, {-90, -45, 0}},
        {"stretched, pivot top-right", {0.5f, 0.5f}, {0, 0}, {1, 1}, {1, 1}, {110, 55, 0}},
        {"stretched across, pivot centre", {0.5f, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {10, 5, 0}},
        {"centre anchors in a parent pivoted at its corner",
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {110, 55, 0}},
    };
    for (const Case& c : cases) {
        RectTransform& parent = addRect("parent", root, Vec2(200, 100));
        // Assigned before the child is positioned, because the parent's pivot is the origin of the
        // child's local position.
        parent.pivot = c.parentPivot;
        RectTransform& child = addRect("child", parent.node());
        child.anchorMin = c.anchorMin;
        child.anchorMax = c.anchorMax;
        child.pivot = c.pivot;

        child.setAnchoredPosition(Vec2(10, 5));
        EXPECT_EQ(child.node().localPosition(), c.expectedLocal) << c.name;
        // Reading must undo exactly what setting added, for each anchor layout.
        EXPECT_EQ(child.anchoredPosition(), Vec2(10, 5)) << c.name;
    }
}

TEST_F(RectTransformTest, StretchedAnchorsSizeTheRectangleFromTheParent) {
    // Size is the anchors' span times the parent's size plus the size delta, and the corner is
    // minus the pivot times that size, as the pivot is the rectangle's origin. Middle half: 0.5 *
    // 1080 + 10 = 550 wide, 0 + 80 = 80 tall, and the pivot (0, 1) puts the corner at (0, -80). A
    // negative delta leaves margins: 1080 - 40 = 1040.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, sizeDelta, pivot;
        Rect expected;
    };
    // The parent is the canvas: 1080 x 1920 units on a 1080 x 1920 screen.
    const Case cases[] = {
        {"fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 120}, {0.5f, 0.5f}, {-150, -60, 300, 120}},
        {"full screen with margins", {0, 0}, {1, 1}, {-40, -100}, {0.5f, 0.5f}, {-520, -910, 1040, 1820}},
        {"bottom bar", {0, 0}, {1, 0}, {0, 150}, {0.5f, 0}, {-540, 0, 1080, 150}},
        {"middle half, pivot top-left", {0.25f, 0.5f}, {0.75f, 0.5f}, {10, 80}, {0, 1}, {0, -80, 550, 80}},
    };
    for (const Case& c : cases) {
        RectTransform& rect = addRect(c.name, root);
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.sizeDelta = c.sizeDelta;
        rect.pivot = c.pivot;
        expectRect(rect.rect(), c.expected, c.name);
        EXPECT_FLOAT_EQ(rect.width(), c.expected.width) << c.name;
        EXPECT_FLOAT_EQ(rect.height(), c.expected.height) << c.name;
    }
}

TEST_F(RectTransformTest, NestedStretchFollowsTheScreenWithoutStaleSizes) {
    RectTransform& panel = addRect("panel", root, Vec2(-80, 0));
    panel.anchorMin = Vec2(0, 0);
    panel.anchorMax = Vec2(1, 1);
    RectTransform& inner = addRect("inner", panel.node(), Vec2(0, 0));
    inner.anchorMin = Vec2(0, 0);
    inner.anchorMax = Vec2(0.5f, 1);
    // The panel is 1080 - 80 = 1000 units wide and the inner rectangle spans half of it.
    EXPECT_FLOAT_EQ(inner.width(), 500.0f);

    // A landscape screen keeps the canvas 1080 units wide and makes it shorter.
    scene.service<VirtualCameraRig>().camera().setViewportSize(1920, 1080);
    EXPECT_FLOAT_EQ(inner.width(), 500.0f);
    // The scale is 1920 / 1080, so 1080 pixels of height are 607.5 units. The value must come
    // through two stretched levels without anything being refreshed.
    EXPECT_FLOAT_EQ(inner.height(), 1080.0f * 1080.0f / 1920.0f);
}

TEST_F(RectTransformTest, CanvasRootCoversTheScreenWhateverItsOwnSize) {
    struct Case {
        int width, height;
        float scale;
        Vec2 size;
    };
    const Case cases[] = {
        {1080, 1920, 1.0f, {1080, 1920}},
        {540, 960, 0.5f, {1080, 1920}},
        {1280, 720, 1280.0f / 1080.0f, {1080, 607.5f}},
    };
    // A size that would show at once if it were used: the canvas's root takes its rectangle from
    // the screen instead.
    root.getComponent<RectTransform>()->sizeDelta = Vec2(10, 10);
    for (const Case& c : cases) {
        scene.service<VirtualCameraRig>().camera().setViewportSize(c.width, c.height);
        const Canvas& canvas = *root.getComponent<Canvas>();
        EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.scale) << c.width << "x" << c.height;
        expectRect(root.getComponent<RectTransform>()->rect(),
                   Rect{-c.size.x / 2, -c.size.y / 2, c.size.x, c.size.y}, "root");
    }
}

// A parent without a RectTransform counts as an empty rectangle at its origin. The anchors then
// all meet in that point and stretching adds nothing, so the width is 0 + 40. Had the canvas above
// been used instead, it would be 1080 + 40 = 1120.
TEST_F(RectTransformTest, UiNodeUnderAPlainNodeLaysOutInAnEmptyRectangle) {
    SceneNode& plain = scene.createNode("plain", &root);
    RectTransform& rect = addRect("rect", plain, Vec2(40, 20));
    rect.anchorMin = Vec2(0, 0);
    rect.anchorMax = Vec2(1, 1);
    rect.setAnchoredPosition(Vec2(3, 4));
    EXPECT_EQ(rect.node().localPosition(), Vec3(3, 4, 0));
    EXPECT_FLOAT_EQ(rect.width(), 40.0f);
}
