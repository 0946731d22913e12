#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class TextLabel;

// The pause panel over the play screen: music, sound and vibration switches and a resume
// control. While it is open game time stands still (routines, tweens, the timer, physics and
// the flocks), while frames, input and the UI go on. The app going to the background during
// play opens it, so that coming back finds the game waiting for the player.
//
// The component sits on a node that stays active; the panel is a child node it shows and hides.
class PausePanel : public Component {
public:
    COMPONENT_CLONE(PausePanel)

    // Preference key of the vibration switch, stored like the sound switches: 1 on, 0 off, a
    // missing entry reads as on.
    static inline const std::string PpkHaptics = "HapticsPreference";

    void onBegin() override;
    void onAppPause(bool paused) override;
    void visitReferences(ReferenceVisitor& v) override;

    void Open();
    void Resume();
    bool IsOpen() const;

    void ToggleMusic();
    void ToggleSound();
    void ToggleHaptics();
    bool IsHapticsOff();

    // Wiring by the scene builder: the panel, and the marks that show a switch is off.
    void SetParts(SceneNode* panel, SceneNode* musicOff, SceneNode* soundOff, SceneNode* hapticsOff);
    // The switches' captions, which end in ON or OFF after the name they had when wired.
    void SetCaptions(TextLabel* music, TextLabel* sound, TextLabel* haptics);

private:
    void ShowSwitches();

    Ref<SceneNode> _panel;
    Ref<SceneNode> _musicOff;
    Ref<SceneNode> _soundOff;
    Ref<SceneNode> _hapticsOff;
    struct Caption {
        Ref<TextLabel> text;
        std::string name;
    };
    Caption _captions[3];
};
