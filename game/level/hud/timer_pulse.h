#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"

class LevelTimer;
class TextLabel;

// The timer's text beats in the last seconds of a level: at every whole second it jumps up in
// size and turns red, then settles back over the second. It rests outside play and before the
// last ten seconds.
class TimerPulse : public Component {
public:
    COMPONENT_CLONE(TimerPulse)

    static constexpr float kPulseFrom = 10.0f;
    static constexpr float kLargestScale = 1.35f;
    static inline const ColorRGBA kAlarm{1.0f, 0.22f, 0.18f, 1.0f};

    // How far into its beat the timer is with `timeLeft` seconds to go: 1 just after a whole
    // second passed, falling to 0 before the next one; 0 when no beat is due.
    static float Beat(float timeLeft);

    void onCreate() override;
    void tick() override;
    void onDeactivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder.
    void SetParts(LevelTimer* timer, TextLabel* text);

private:
    void Show(bool pulsing, float beat);

    Ref<LevelTimer> _timer;
    Ref<TextLabel> _text;
    ColorRGBA _restColor{1, 1, 1, 1};
};
