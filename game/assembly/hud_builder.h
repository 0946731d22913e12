#pragma once

struct AudioClip;
class DynamicJoystick;
class LevelTimer;
class ProgressBar;
class Scene;
class SceneNode;
class TextLabel;
struct Field;

// The parts of the UI, already built, that the HUD's feedback hangs on.
struct HudParts {
    SceneNode* screen = nullptr;  // the safe area
    SceneNode* playPanel = nullptr;
    SceneNode* winPanel = nullptr;
    SceneNode* losePanel = nullptr;
    LevelTimer* timer = nullptr;
    TextLabel* timerText = nullptr;
    ProgressBar* bar = nullptr;
    DynamicJoystick* joystick = nullptr;
    const AudioClip* click = nullptr;
};

// Adds the feedback of play to the built UI: deliveries on the bar and the pens, the timer's
// last seconds, the first level's hints, the lose panel's reason, vibrations, the pause control
// and its panel, and the click of every control. Call it once every other control is built:
// the pause panel must lie over everything, and the controls made before it get the click.
class HudBuilder {
public:
    static void build(Scene& scene, Field& field, const HudParts& parts);
};
