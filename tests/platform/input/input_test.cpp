/*
 * Feeds pointer, key and axis events to a scene's input service and checks what each frame sees.
 * Events collect between frames, and scene.frame() latches them, so queries give the same answer
 * until the next frame. Most tests therefore feed events, run a frame and then query; one looks
 * from inside a component's tick instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace {
class InputTest : public ::testing::Test {
protected:
    Scene scene;
    // Must stay below `scene`, which its initializer uses; members are initialized in the order of
    // declaration.
    Input& input = scene.service<Input>();
};

struct PointerFrame {
    bool down, held, up;
};

// Bundles the three pointer queries so that a test can compare a frame's whole state at once.
PointerFrame pointer(const Input& in) {
    return {in.pointerDownThisFrame(), in.pointerHeld(), in.pointerUpThisFrame()};
}

bool operator==(const PointerFrame& a, const PointerFrame& b) {
    return a.down == b.down && a.held == b.held && a.up == b.up;
}

// Lets gtest print the three flags when a comparison fails.
std::ostream& operator<<(std::ostream& os, const PointerFrame& f) {
    return os << "{down " << f.down << ", held " << f.held << ", up " << f.up << "}";
}

// Records what a component sees of the pointer during its tick.
class PointerWatcher : public Component {
public:
    COMPONENT_CLONE(PointerWatcher)
    std::vector<std::string> seen;
    // Adds one entry per frame, such as "down held 100,200", with the coordinates cut to whole
    // numbers.
    void tick() override {
        const Input& in = scene().service<Input>();
        std::string s;
        if (in.pointerDownThisFrame()) s += "down ";
        if (in.pointerHeld()) s += "held ";
        if (in.pointerUpThisFrame()) s += "up ";
        const Vec2 p = in.pointerPosition();
        s += std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
        seen.push_back(s);
    }
};
}  // namespace

TEST_F(InputTest, PressHoldReleaseAreSeenInTheirFrames) {
    auto& w = scene.createNode("joystick").addComponent<PointerWatcher>();
    scene.frame(0.02f);
    input.pointerDown(Vec2(100, 200));
    scene.frame(0.02f);
    input.pointerMove(Vec2(110, 205));
    scene.frame(0.02f);
    // No event came before this frame, so the held state and the position carry over.
    scene.frame(0.02f);
    input.pointerUp(Vec2(120, 210));
    scene.frame(0.02f);
    scene.frame(0.02f);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"0,0", "down held 100,200", "held 110,205", "held 110,205",
                                                "up 120,210", "120,210"}));
}

TEST_F(InputTest, TapBetweenTwoFramesGivesOneFrameWithDownAndUp) {
    scene.frame(0.02f);
    input.pointerDown(Vec2(5, 5));
    input.pointerMove(Vec2(6, 6));
    input.pointerUp(Vec2(7, 7));
    scene.frame(0.02f);
    // Held describes the state at the latch, when the pointer is already up, while down and up
    // report what happened since the last frame. A short tap would otherwise be lost.
    EXPECT_EQ(pointer(input), (PointerFrame{true, false, true}));
    EXPECT_EQ(input.pointerPosition(), Vec2(7, 7));
    scene.frame(0.02f);
    EXPECT_EQ(pointer(input), (PointerFrame{false, false, false}));
}

TEST_F(InputTest, EventsFedDuringAFrameCountForTheNextOne) {
    scene.frame(0.02f);
    input.pointerDown(Vec2(1, 1));
    EXPECT_FALSE(input.pointerDownThisFrame()) << "the current frame keeps what it latched";
    EXPECT_FALSE(input.pointerHeld());
    scene.frame(0.02f);
    EXPECT_TRUE(input.pointerDownThisFrame());
}

// A second down still moves the pointer but does not start a new press.
TEST_F(InputTest, RepeatedDownsAndStrayUpsAreIgnored) {
    input.pointerDown(Vec2(1, 1));
    scene.frame(0.02f);
    input.pointerDown(Vec2(2, 2));  // a second down while held
    scene.frame(0.02f);
    EXPECT_EQ(pointer(input), (PointerFrame{false, true, false}));
    EXPECT_EQ(input.pointerPosition(), Vec2(2, 2));
    input.pointerUp(Vec2(3, 3));
    input.pointerUp(Vec2(3, 3));
    scene.frame(0.02f);
    // The frame before reports the release; this one must be quiet, so the second up may not leave
    // a release behind.
    scene.frame(0.02f);
    EXPECT_EQ(pointer(input), (PointerFrame{false, false, false}));
}

// Keys can be given by enum or by name in either case, and both ways reach the same state.
TEST_F(InputTest, KeysLatchLikeThePointer) {
    input.keyDown(Key::S);
    input.keyDown("w");
    input.keyUp("W");
    scene.frame(0.02f);
    EXPECT_TRUE(input.keyDownThisFrame("s"));
    EXPECT_TRUE(input.keyHeld(Key::S));
    EXPECT_TRUE(input.keyDownThisFrame(Key::W)) << "pressed and released between frames";
    EXPECT_TRUE(input.keyUpThisFrame(Key::W));
    EXPECT_FALSE(input.keyHeld(Key::W));

    input.keyDown(Key::S);  // auto-repeat
    scene.frame(0.02f);
    EXPECT_FALSE(input.keyDownThisFrame(Key::S));
    EXPECT_TRUE(input.keyHeld(Key::S));
    EXPECT_FALSE(input.keyDownThisFrame(Key::W));

    input.keyUp(Key::S);
    scene.frame(0.02f);
    EXPECT_TRUE(input.keyUpThisFrame("s"));
    EXPECT_FALSE(input.keyHeld("s"));
    // An unknown name reads as not pressed.
    EXPECT_FALSE(input.keyDownThisFrame("no such key"));
}

TEST_F(InputTest, ArrowsAndWasdDriveTheAxesUntilAValueIsSet) {
    struct Case {
        std::vector<Key> held;
        float horizontal, vertical;
    };
    // Opposite keys cancel, as in Left with D, and two keys for the same direction count once: W
    // with Up gives 1, not 2.
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::A}, -1, 0},
        {{Key::Left, Key::D}, 0, 0},
        {{Key::Up, Key::D}, 1, 1},
        {{Key::S}, 0, -1},
        {{Key::W, Key::Up}, 0, 1},
    };
    for (const Case& c : cases) {
        for (Key k : c.held) input.keyDown(k);
        scene.frame(0.02f);
        EXPECT_EQ(input.axis("Horizontal"), c.horizontal);
        EXPECT_EQ(input.axis("Vertical"), c.vertical);
        for (Key k : c.held) input.keyUp(k);
        // Latches the releases so that the next case starts with no key held.
        scene.frame(0.02f);
    }

    input.keyDown(Key::Right);
    // A set value wins over the held Right key, which alone would give 1. The 3.0 below is clamped
    // to 1.
    input.setAxis("Horizontal", -0.25f);
    input.setAxis("Vertical", 3.0f);
    scene.frame(0.02f);
    EXPECT_EQ(input.axis("Horizontal"), -0.25f);
    EXPECT_EQ(input.axis("Vertical"), 1.0f);
    input.clearAxis("Horizontal");
    EXPECT_EQ(input.axis("Horizontal"), -0.25f) << "the frame keeps what it latched";
    scene.frame(0.02f);
    // Right is still held, so the axis falls back to the keys.
    EXPECT_EQ(input.axis("Horizontal"), 1.0f);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);
}

// Letting go counts as an ordinary release, so the next frame reports up for the pointer and the
// key.
TEST_F(InputTest, ReleaseAllLetsGoOfPointerAndKeys) {
    input.pointerDown(Vec2(4, 4));
    input.keyDown(Key::Space);
    scene.frame(0.02f);
    input.releaseAll();
    scene.frame(0.02f);
    EXPECT_EQ(pointer(input), (PointerFrame{false, false, true}));
    EXPECT_TRUE(input.keyUpThisFrame(Key::Space));
    EXPECT_FALSE(input.keyHeld(Key::Space));
}

TEST(KeyNames, RoundTripAndAcceptAnyCase) {
    // Each key must come back from its own name, so two keys sharing a name would fail here.
    for (size_t k = 1; k < kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    EXPECT_EQ(keyFromName("S"), Key::S);
    EXPECT_EQ(keyFromName("Escape"), Key::Escape);
    EXPECT_EQ(keyFromName("enter"), Key::Enter);
    EXPECT_EQ(keyFromName(""), Key::Unknown);
    EXPECT_EQ(keyFromName("?"), Key::Unknown);
}
