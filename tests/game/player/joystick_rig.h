#pragma once
#include "game/player/dynamic_joystick.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

// An overlay canvas on a 540 x 960 screen, so two canvas units to the pixel, holding a joystick
// whose background is 200 units wide: its handle may leave the centre by 60 units (30 pixels).
// The background starts hidden, as authored.
struct JoystickRig {
    static constexpr float kUnitsPerPixel = 2.0f;
    static constexpr float kHandleRadius = 60.0f;

    explicit JoystickRig(Scene& s) : scene(s) {
        scene.service<VirtualCameraRig>().camera().setViewportSize(540, 960);
        root.addComponent<Canvas>();
        canvasRect = &root.addComponent<RectTransform>();
        SceneNode& joystickNode = scene.createNode("Joystick", &root);
        auto& joystickRect = joystickNode.addComponent<RectTransform>();
        joystickRect.anchorMin = Vec2(0, 0);
        joystickRect.anchorMax = Vec2(1, 1);
        joystickRect.sizeDelta = Vec2(0, 0);
        background = &scene.createNode("JoystickBG", &joystickNode).addComponent<RectTransform>();
        background->sizeDelta = Vec2(200, 200);
        background->node().setActive(false);
        handle = &scene.createNode("Handle", &background->node()).addComponent<RectTransform>();
        handle->sizeDelta = Vec2(80, 80);
        joystick = &joystickNode.addComponent<DynamicJoystick>();
        joystick->SetRectangles(background, handle, canvasRect);
    }

    Input& input() const { return scene.service<Input>(); }
    // The canvas point under a screen pixel; the canvas's origin is the screen's centre.
    static Vec2 canvasPointOf(Vec2 pixel) { return pixel * kUnitsPerPixel - Vec2(540, 960); }

    Scene& scene;
    SceneNode& root = scene.createNode("Canvas");
    RectTransform* canvasRect = nullptr;
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;
    DynamicJoystick* joystick = nullptr;
};
