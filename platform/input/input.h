#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_service.h"
#include "platform/input/key.h"
#include "platform/input/pointer_target.h"
#include "platform/math/math_types.h"

class Scene;

// The player's input as one frame sees it. Obtain it with scene.service<Input>().
//
// Front ends, bots and tests feed events at any time; at the start of each frame the events
// since the last frame are latched, and for the whole frame the readers answer from that latch.
// So a tap that begins and ends between two frames still gives one frame in which the pointer
// went down and came up (and is not held at its end), and a key pressed and released between
// two frames still went down in that frame.
//
// The pointer is the primary pointer only (the first touch or the left mouse button); the front
// end picks it. Screen positions are in pixels with the origin at the bottom-left corner, y up.
//
// Axes: a value set with setAxis (game pad, bot; clamped to [-1, 1]) is used as it is until
// clearAxis. Without one, "Horizontal" is +1 for the right arrow or D, -1 for the left arrow or
// A (0 for both), and "Vertical" likewise with the up arrow or W and the down arrow or S; there
// is no smoothing. Any other axis without a set value reads 0.
class Input : public SceneService, public PointerTarget {
public:
    explicit Input(Scene& scene);

    void pointerDown(Vec2 screen) override;
    void pointerMove(Vec2 screen) override;
    void pointerUp(Vec2 screen) override;
    void keyDown(Key key);
    void keyUp(Key key);
    void keyDown(std::string_view name) { keyDown(keyFromName(name)); }
    void keyUp(std::string_view name) { keyUp(keyFromName(name)); }
    void setAxis(std::string_view name, float value);
    void clearAxis(std::string_view name);
    // Lets go of the pointer and every key (the window lost the focus, the app was paused).
    void releaseAll();

    // Whether the pointer is down after the events fed so far; the readers below answer for the
    // frame's latch instead.
    bool pointerHeldNow() const { return _pending.pointerHeld; }

    bool pointerDownThisFrame() const { return _frame.pointerDown; }
    bool pointerHeld() const { return _frame.pointerHeld; }
    bool pointerUpThisFrame() const { return _frame.pointerUp; }
    Vec2 pointerPosition() const { return _frame.pointerPosition; }

    bool keyDownThisFrame(Key key) const { return flag(_frame.keyDown, key); }
    bool keyHeld(Key key) const { return flag(_frame.keyHeld, key); }
    bool keyUpThisFrame(Key key) const { return flag(_frame.keyUp, key); }
    bool keyDownThisFrame(std::string_view name) const { return keyDownThisFrame(keyFromName(name)); }
    bool keyHeld(std::string_view name) const { return keyHeld(keyFromName(name)); }
    bool keyUpThisFrame(std::string_view name) const { return keyUpThisFrame(keyFromName(name)); }

    float axis(std::string_view name) const;

    void onFrameStart() override;

private:
    using KeyFlags = std::array<bool, kKeyCount>;

    struct State {
        bool pointerDown = false;
        bool pointerUp = false;
        bool pointerHeld = false;
        Vec2 pointerPosition{0, 0};
        KeyFlags keyDown{};
        KeyFlags keyUp{};
        KeyFlags keyHeld{};
    };

    struct AxisValue {
        std::string name;
        float pending = 0;
        float value = 0;
        bool pendingSet = false;
        bool set = false;
    };

    static bool flag(const KeyFlags& flags, Key key) { return flags[static_cast<size_t>(key)]; }
    float keyAxis(Key positive, Key positiveAlt, Key negative, Key negativeAlt) const;
    AxisValue* findAxis(std::string_view name);

    State _pending;  // events since the last latch; the held flags are the live state
    State _frame;
    std::vector<AxisValue> _axes;
};
