#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Routine;
class TextLabel;

// A world-space text popup that shows fully, waits, then fades its face and outline out. It
// stays, invisible, until its pool takes it back.
class TextFader : public Component {
public:
    COMPONENT_CLONE(TextFader)

    void onCreate() override;
    void onActivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    void SetText(std::string text);

    // Wiring by the scene builder, in seconds.
    void SetWaitingTime(float seconds) { _waitingTime = seconds; }
    void SetAnimationTime(float seconds) { _animationTime = seconds; }

private:
    Routine Fade();

    float _waitingTime = 0;
    float _animationTime = 0;
    Ref<TextLabel> _text;
};
