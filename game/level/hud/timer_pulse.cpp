#include "game/level/hud/timer_pulse.h"

#include <cmath>

#include "framework/managers/game_manager.h"
#include "game/level/hud/level_timer.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;

float TimerPulse::Beat(float timeLeft) {
    if (!(timeLeft > 0.0f) || timeLeft > kPulseFrom) return 0.0f;
    // The fraction of the current second still to run: near 1 right after a whole second.
    const float f = timeLeft - std::floor(timeLeft);
    return f * f;
}

void TimerPulse::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_timer);
    v(_text);
}

void TimerPulse::SetParts(LevelTimer* timer, TextLabel* text) {
    _timer = timer;
    _text = text;
    if (_text) _restColor = _text->faceColorRGBA();
}

void TimerPulse::onCreate() {
    if (_text) _restColor = _text->faceColorRGBA();
}

void TimerPulse::tick() {
    const GameManager* gm = GameManager::Instance();
    const bool inPlay = gm && gm->IsGameInProgress();
    const float left = _timer ? _timer->TimeLeft() : 0.0f;
    const bool pulsing = inPlay && left > 0.0f && left <= kPulseFrom;
    Show(pulsing, pulsing ? Beat(left) : 0.0f);
}

void TimerPulse::onDeactivate() {
    Show(false, 0.0f);
}

void TimerPulse::Show(bool pulsing, float beat) {
    if (!_text) return;
    const float s = 1.0f + (kLargestScale - 1.0f) * beat;
    _text->node().setLocalScale(Vec3(s, s, s));
    if (!pulsing) {
        _text->setFaceColor(_restColor);
        return;
    }
    // Red all through the last seconds, whitest just before each beat.
    const float w = 0.35f * (1.0f - beat);
    const ColorRGBA c(kAlarm.r + (_restColor.r - kAlarm.r) * w, kAlarm.g + (_restColor.g - kAlarm.g) * w,
                      kAlarm.b + (_restColor.b - kAlarm.b) * w, _restColor.a);
    _text->setFaceColor(c);
}
