#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class LevelTimer;
class TextLabel;

// The lose panel's second line: why the level was lost. A wolf's catch marks the game as over
// before the switch to the lost state; a level that ends with neither mark nor time left ran
// out of time. A loss by any other way (a control bound to the play state's GameOver) shows
// no reason.
class LoseReason : public Component {
public:
    COMPONENT_CLONE(LoseReason)

    static inline const std::string kWolf = "A wolf caught a sheep!";
    static inline const std::string kTimeUp = "Time ran out!";

    void onActivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder.
    void SetParts(TextLabel* text, LevelTimer* timer);

private:
    Ref<TextLabel> _text;
    Ref<LevelTimer> _timer;
};
