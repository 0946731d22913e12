#include "app/session/level_run.h"

#include <cstdio>
#include <utility>

#include "framework/managers/data_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/core/scene.h"
#include "platform/core/scene_node.h"
#include "platform/ui/button.h"

namespace {
// Frames to wait for a screen (the menu, the win panel's control) before going on without it.
constexpr int kPatience = 600;
}  // namespace

LevelRun::LevelRun(GameSession& session, std::function<void(GameSession&)> beforeFrame, double maxSeconds)
    : _session(session), _beforeFrame(std::move(beforeFrame)), _maxSeconds(maxSeconds) {}

bool LevelRun::step() {
    for (;;) {
        switch (_stage) {
            case Stage::ToMenu:
                if (toMenu()) return true;
                break;
            case Stage::Play:
                if (play()) return true;
                break;
            case Stage::ToNextLevel:
                if (toNextLevel()) return true;
                break;
            case Stage::Leave:
                return leave();
            case Stage::Done:
                return false;
        }
    }
}

bool LevelRun::toMenu() {
    if (!_session.inState("Loadout") && _waited < kPatience) {
        ++_waited;
        _session.frame();
        return true;
    }
    const Field& field = _session.field();
    _result.level = field.dataManager ? field.dataManager->Level : 1;
    // The tap is routed at the start of the next frame, which thus already plays the level: its
    // play time counts from that frame's time.
    if (field.loadout && field.loadout->StartButton) _session.tap(*field.loadout->StartButton);
    _session.frame();
    _start = _session.scene().clock().time;
    _stage = Stage::Play;
    return true;
}

bool LevelRun::play() {
    if (_session.inState("GameInProgress") && _session.scene().clock().time - _start < _maxSeconds) {
        if (_beforeFrame) _beforeFrame(_session);
        _session.frame();
        return true;
    }
    finishPlay();
    return false;
}

void LevelRun::finishPlay() {
    // The finger leaves the screen when the level ends, whoever drove it: a driver made for the
    // next level must be able to press again.
    _session.releaseAll();
    const Field& field = _session.field();
    _result.playSeconds = _session.scene().clock().time - _start;
    _result.won = _session.inState("Win");
    _result.score = field.levelManager ? field.levelManager->CurrentScore() : 0;
    _waited = 0;
    if (_result.won) {
        _stage = Stage::ToNextLevel;
        return;
    }
    if (_session.inState("GameOver")) {
        _result.coins = field.scoreManager ? field.scoreManager->GetCurrentCoin() : 0;
        _leaveBy = field.lose ? field.lose->RestartButton : nullptr;
    }
    _stage = Stage::Leave;
}

bool LevelRun::toNextLevel() {
    // The win panel tallies the coins; its next-level control shows when that is done.
    const Field& field = _session.field();
    const Button* next = field.win ? field.win->NextLevelButton : nullptr;
    if (next && !next->node().activeInHierarchy() && _waited < kPatience) {
        ++_waited;
        _session.frame();
        return true;
    }
    _result.coins = field.scoreManager ? field.scoreManager->GetCurrentCoin() : 0;
    _leaveBy = next;
    _stage = Stage::Leave;
    return false;
}

bool LevelRun::leave() {
    const double now = _session.scene().clock().time;
    if (_panelShown < 0) _panelShown = now;
    if (now - _panelShown < _panelSeconds) {
        _session.frame();
        return true;
    }
    _stage = Stage::Done;
    // The control's code runs in a frame of this level's play, not in the next one's.
    if (!_leaveBy || !_session.tap(*_leaveBy)) return false;
    _session.frame();
    return true;
}

std::string describe(const LevelResult& r) {
    char line[128];
    std::snprintf(line, sizeof line, "level %d: %s in %.1f s, score %d, coins %d", r.level,
                  r.won ? "won" : "lost", r.playSeconds, r.score, r.coins);
    return line;
}
