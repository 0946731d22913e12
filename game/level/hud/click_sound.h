#pragma once
#include <functional>

#include "framework/managers/sound.h"
#include "platform/core/component.h"

class Button;

// The click every control of the UI makes when it is pressed, on the effects channel (so the
// sound switch silences it).
class ClickSound : public Component {
public:
    COMPONENT_CLONE(ClickSound)

    VelmoEngine::Scripts::Managers::Sound Click;

    void Play();
    // Makes `button` play the click before its own operation. Bind the operation first.
    void AddTo(Button& button);
};
