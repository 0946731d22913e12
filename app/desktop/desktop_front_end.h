#pragma once
#include <string>

#include "platform/math/math_types.h"

class GameSession;
class GlWindow;
class ScreenCapture;
union SDL_Event;

// Plays the game in a window: mouse and touch drive the session's pointer, real frame times
// drive its frames, minimising pauses the app and closing the window quits it (the data
// manager saves). Keys go to the scene's Input directly; no control takes them.
class DesktopFrontEnd {
public:
    explicit DesktopFrontEnd(GameSession& session) : _session(session) {}

    // False with a reason when no window or renderer can be had; nothing was played then.
    bool run(std::string& error);

private:
    void handle(const SDL_Event& event, GlWindow& window);
    Vec2 toScreen(const GlWindow& window, float windowX, float windowY) const;
    void press(Vec2 at);
    void letGo();
    void pause(bool paused);

    // F12 saves what the window shows into the data folder.
    void saveScreenshot();

    GameSession& _session;
    ScreenCapture* _capture = nullptr;
    int _screenshots = 0;
    bool _quit = false;
    bool _pointerHeld = false;
    long long _finger = -1;
};
