#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class TextLabel;

// The level's count-down on the play panel. It restarts with every activation of the panel,
// counts only while the game is in play, and loses the level when it runs out.
class LevelTimer : public Component {
public:
    COMPONENT_CLONE(LevelTimer)

    // Seconds of play for a level whose record sets no timer.
    float LevelTime = 0;

    void onActivate() override;
    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    void TimeDecrease();
    float TimeLeft() const { return _levelTime; }

    // Whole seconds, halves away from zero, and nothing at all for a value that rounds to 0.
    static std::string FormatSeconds(float seconds);

    // Wiring by the scene builder.
    void SetTimeText(TextLabel* text) { _timeText = text; }

private:
    void SetText(std::string text);

    float _levelTime = 0;
    Ref<TextLabel> _timeText;
};
