#pragma once
#include <functional>

#include "app/session/game_session.h"

class Button;

// One level played as a player plays it, a frame at a time, so that a loop (the headless
// command, tests) and a browser's frame callback drive it alike: from the menu it taps start,
// plays with `beforeFrame` steering until the level is won or lost (or `maxSeconds` pass), then
// leaves through the panel's control. The session must outlive it.
class LevelRun {
public:
    LevelRun(GameSession& session, std::function<void(GameSession&)> beforeFrame, double maxSeconds = 600);

    // Keeps the end panel (won or lost) on screen this long before leaving it, as a player
    // reading it would; headless pictures of a panel need it.
    void lingerOnPanel(double seconds) { _panelSeconds = seconds; }

    // Runs the next frame; false, with no frame run, once the level is over and left.
    bool step();
    bool done() const { return _stage == Stage::Done; }
    // Complete once done.
    const LevelResult& result() const { return _result; }

private:
    enum class Stage { ToMenu, Play, ToNextLevel, Leave, Done };

    bool toMenu();
    bool play();
    bool toNextLevel();
    bool leave();
    void finishPlay();

    GameSession& _session;
    std::function<void(GameSession&)> _beforeFrame;
    double _maxSeconds;
    Stage _stage = Stage::ToMenu;
    int _waited = 0;
    double _start = 0;
    double _panelSeconds = 0;
    double _panelShown = -1;
    const Button* _leaveBy = nullptr;
    LevelResult _result;
};

// The line the headless command prints for a level, and the browser's bot logs.
std::string describe(const LevelResult& result);
