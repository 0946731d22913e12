#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class DynamicJoystick;
class RectTransform;
class TextLabel;

// The first level teaches the game: a hand sweeps back and forth over the joystick area until
// the player first drags the joystick, and a line of text says what to do until the first sheep
// is counted. Every play of level 1 shows them again; other levels never do.
class LevelHints : public Component {
public:
    COMPONENT_CLONE(LevelHints)

    static inline const std::string kPushHint = "Push the sheep into the pen";
    static constexpr float kSweepSeconds = 1.6f;  // one sweep there and back
    static constexpr float kSweepWidth = 320.0f;  // canvas units from side to side

    void onActivate() override;
    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    bool DragHintShown() const;
    bool PushHintShown() const;

    // Wiring by the scene builder: the hand's rectangle (its anchored position is the middle of
    // its sweep) and the line of text, both on nodes of their own.
    void SetParts(RectTransform* hand, TextLabel* pushHint, DynamicJoystick* joystick);

private:
    void Sweep();

    Ref<RectTransform> _hand;
    Ref<TextLabel> _pushHint;
    Ref<DynamicJoystick> _joystick;
    Vec2 _handHome{0, 0};
    float _sweepTime = 0;
};
