#pragma once
#include "platform/core/scene_service.h"

class Scene;

// Edges of the screen, in pixels, where the UI must not put anything: notches, rounded corners
// and system bars. A front end sets them from the device (a desktop window leaves them zero).
struct ScreenInsets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    bool operator==(const ScreenInsets&) const = default;
};

// The scene's safe-area insets. Canvases read them when they lay their trees out.
class SafeArea : public SceneService {
public:
    explicit SafeArea(Scene&) {}

    const ScreenInsets& insets() const { return _insets; }
    // Every inset finite and not negative, or one error line and nothing changes.
    void setInsets(const ScreenInsets& insets);

private:
    ScreenInsets _insets;
};
