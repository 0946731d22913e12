/*
 * Checks which button a press on the screen reaches and whether its operation then runs. The
 * fixture builds canvases, buttons and image panels; each of its buttons notes its name in a
 * shared list when clicked, and hitAt gives the name of the button found under a point. Most
 * layouts stack rectangles on the same spot, so the order in which nodes are created is part of
 * each case: later siblings and later canvases of equal order are on top. The last test joins
 * search and click through clickAt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_hit_test.h"
#include "platform/ui/ui_image.h"

namespace {
// A 1080 x 1920 screen at one pixel per canvas unit: screen = canvas point + (540, 960).
class UiHitTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.service<VirtualCameraRig>().camera().setViewportSize(1080, 1920);
        canvasRoot = &addCanvas("Canvas");
    }

    SceneNode& addCanvas(const char* name) {
        SceneNode& node = scene.createNode(name);
        node.addComponent<Canvas>();
        node.addComponent<RectTransform>();
        return node;
    }

    Canvas& canvas() { return *canvasRoot->getComponent<Canvas>(); }

    // A 200 x 100 button centred at `centre` that records its clicks. Canvases stand at the
    // origin, so world positions are canvas units.
    Button& addButton(const std::string& name, SceneNode& parent, Vec2 centre = Vec2(0, 0)) {
        SceneNode& node = scene.createNode(name, &parent);
        node.addComponent<RectTransform>().sizeDelta = Vec2(200, 100);
        // Placed in world space, so the centre means the same under a nested parent as under the
        // canvas. The size is set around the default central pivot, so a button reaches 100 units
        // to either side and 50 up and down.
        node.setWorldPosition(Vec3(centre, 0));
        auto& button = node.addComponent<Button>();
        // The name is captured by copy, since the parameter may refer to a temporary string that
        // is gone when the click comes.
        button.onClick = [this, name] { clicks.push_back(name); };
        return button;
    }

    // An image with no button of its own; the flag decides whether it stops presses or lets them
    // pass.
    SceneNode& addPanel(const std::string& name, SceneNode& parent, Vec2 size, bool raycastTarget) {
        SceneNode& node = scene.createNode(name, &parent);
        node.addComponent<RectTransform>().sizeDelta = size;
        node.addComponent<UiImage>().raycastTarget = raycastTarget;
        return node;
    }

    // "none" covers two situations: nothing lies under the point, or what lies on top keeps the
    // press from the buttons below.
    std::string hitAt(Vec2 screen) {
        const Button* button = UiHitTest::topmostButtonAt(scene, screen);
        return button ? button->node().name() : "none";
    }

    Scene scene;
    SceneNode* canvasRoot = nullptr;
    std::vector<std::string> clicks;
};

const Vec2 kCentre(540, 960);
}  // namespace

TEST_F(UiHitTestTest, ClickCallsTheOperationOnlyWhenInteractableAndLive) {
    struct Case {
        const char* name;
        bool interactable, nodeActive, enabled, parentActive;
        bool calls;
    };
    const Case cases[] = {
        {"ready", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"node inactive", true, false, true, true, false},
        {"parent panel hidden", true, true, true, false, false},
        {"component disabled", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        // Each case has a panel of its own, so hiding the parent affects just that button. The
        // buttons pile up at the centre, which does not matter because click() is called directly,
        // without a search by position.
        SceneNode& panel = scene.createNode("panel", canvasRoot);
        Button& button = addButton(c.name, panel);
        button.interactable = c.interactable;
        button.node().setActive(c.nodeActive);
        button.setEnabled(c.enabled);
        panel.setActive(c.parentActive);
        clicks.clear();
        // The returned flag and the recorded call must agree: click() reports true exactly when
        // the operation ran.
        EXPECT_EQ(button.click(), c.calls) << c.name;
        EXPECT_EQ(clicks.size(), c.calls ? 1u : 0u) << c.name;
    }
}

TEST_F(UiHitTestTest, OperationMayRebindTheButtonWhileItRuns) {
    Button& button = addButton("start", *canvasRoot);
    int runs = 0;
    // The closure replaces the very function it was started from and goes on using its captured
    // references. The running operation must therefore outlive its replacement in the button;
    // otherwise the increment would read captures already destroyed.
    button.onClick = [&] {
        button.onClick = nullptr;
        ++runs;
    };
    EXPECT_TRUE(button.click());
    EXPECT_FALSE(button.click()) << "nothing bound any more";
    EXPECT_EQ(runs, 1);
}

TEST_F(UiHitTestTest, HitTestCoversTheRectangleWithItsLeftAndBottomEdges) {
    const Button& button = addButton("b", *canvasRoot, Vec2(100, 0));
    const auto& rect = *button.node().getComponent<RectTransform>();
    struct Case {
        Vec2 offset;  // from the screen centre
        bool inside;
    };
    // The button covers 0 to 200 across and -50 to 50 upwards from the screen's centre. Left and
    // bottom edges belong to it, right and top do not, so (0, -50) is a hit while (200, 0) and
    // (100, 50) miss. Two buttons sharing an edge thus never both claim a press on it.
    const Case cases[] = {{{100, 0}, true},  {{0, -50}, true},   {{199.9f, 49.9f}, true},
                          {{200, 0}, false}, {{100, 50}, false}, {{-0.1f, 0}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Button::hitTest(kCentre + c.offset, canvas(), rect), c.inside)
            << c.offset.x << ", " << c.offset.y;
}

TEST_F(UiHitTestTest, LaterSiblingsAndChildrenAreOnTop) {
    addButton("first", *canvasRoot);
    // Covers -50 to 150 across, the first -100 to 100. They overlap at the centre, while -90 is on
    // the first alone.
    Button& second = addButton("second", *canvasRoot, Vec2(50, 0));
    EXPECT_EQ(hitAt(kCentre), "second");
    EXPECT_EQ(hitAt(kCentre + Vec2(-90, 0)), "first") << "only the first covers its left end";

    // Covers 20 to 220, as the centre is a world position and not an offset from its parent. At
    // 100 it lies over its own parent, which must give way to it.
    addButton("child", second.node(), Vec2(120, 0));
    EXPECT_EQ(hitAt(kCentre + Vec2(100, 0)), "child");

    // Moving the node to the front of its siblings puts it below the others, so the first button
    // wins the overlap.
    second.node().setAsFirstSibling();
    EXPECT_EQ(hitAt(kCentre), "first");
}

TEST_F(UiHitTestTest, HiddenButtonsLetThePressThrough) {
    addButton("below", *canvasRoot);
    Button& above = addButton("above", *canvasRoot);
    above.node().setActive(false);
    EXPECT_EQ(hitAt(kCentre), "below");
    // Made active again first, so the next check depends on the disabled component alone.
    above.node().setActive(true);
    above.setEnabled(false);
    EXPECT_EQ(hitAt(kCentre), "below");
}

TEST_F(UiHitTestTest, WhatLiesOnTopSwallowsThePress) {
    struct Case {
        const char* name;
        bool buttonOnTopInteractable;
        bool panelOnTop, panelIsTarget;
        const char* expected;
    };
    // A button that is not interactable still blocks: the answer is "none" and not "bottom". A
    // panel blocks only as a raycast target; a decorative one leaves the press to the button under
    // it.
    const Case cases[] = {
        {"button not interactable", false, false, false, "none"},
        {"raycast panel", true, true, true, "none"},
        {"decorative panel", true, true, false, "top"},
    };
    for (const Case& c : cases) {
        SceneNode& layer = scene.createNode(c.name, canvasRoot);
        addButton("bottom", layer);
        addButton("top", layer).interactable = c.buttonOnTopInteractable;
        // Added after both buttons and as large as the screen, so it is on top wherever the press
        // lands.
        if (c.panelOnTop) addPanel("panel", layer, Vec2(1080, 1920), c.panelIsTarget);
        EXPECT_EQ(hitAt(kCentre), c.expected) << c.name;
        // Hidden so that it takes no part in the following cases.
        layer.setActive(false);
    }
}

TEST_F(UiHitTestTest, ImageInsideAButtonPassesThePressToIt) {
    Button& button = addButton("button", *canvasRoot);
    // The icon is a raycast target on top of the button, yet it does not swallow the press as a
    // loose panel would: the press goes up to the button that contains it. That button's own state
    // still counts, hence "none" once it is not interactable.
    addPanel("icon", button.node(), Vec2(60, 60), true);
    EXPECT_EQ(hitAt(kCentre), "button");
    button.interactable = false;
    EXPECT_EQ(hitAt(kCentre), "none");
}

TEST_F(UiHitTestTest, OverlaysAndHigherSortingOrdersAreOnTop) {
    addButton("overlay", *canvasRoot);
    SceneNode& cameraRoot = addCanvas("camera canvas");
    Canvas& cameraCanvas = *cameraRoot.getComponent<Canvas>();
    cameraCanvas.renderMode = CanvasRenderMode::ScreenSpaceCamera;
    cameraCanvas.camera = &scene.service<VirtualCameraRig>().camera();
    // Higher than the overlay's order, and still below it: the render mode is compared first, and
    // sorting orders only rank canvases of the same kind.
    cameraCanvas.sortingOrder = 10;
    addButton("on camera canvas", cameraRoot);
    EXPECT_EQ(hitAt(kCentre), "overlay") << "an overlay draws over camera canvases";

    SceneNode& popupRoot = addCanvas("popup");
    addButton("popup", popupRoot);
    EXPECT_EQ(hitAt(kCentre), "popup") << "equal orders: the canvas made last";
    // A higher order beats being made later, so the older canvas comes out above the popup.
    canvasRoot->getComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(hitAt(kCentre), "overlay");

    // With both overlays inactive, their buttons drop out of the search and the camera canvas is
    // reached.
    canvasRoot->setActive(false);
    popupRoot.setActive(false);
    EXPECT_EQ(hitAt(kCentre), "on camera canvas");
    EXPECT_EQ(hitAt(Vec2(5, 5)), "none");
}

TEST_F(UiHitTestTest, ClickAtRunsTheOperationUnderThePoint) {
    addButton("left", *canvasRoot, Vec2(-300, 0));
    addButton("right", *canvasRoot, Vec2(300, 0));
    EXPECT_TRUE(UiHitTest::clickAt(scene, kCentre + Vec2(300, 0)));
    // The buttons cover -400 to -200 and 200 to 400, so the centre falls in the gap between them.
    // Nothing is clicked there, and the list below still holds the single earlier click.
    EXPECT_FALSE(UiHitTest::clickAt(scene, kCentre));
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));
}
