#include "game/level/hud/lose_reason.h"

#include "framework/managers/game_manager.h"
#include "game/level/hud/level_timer.h"
#include "platform/core/reference_visitor.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;

void LoseReason::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_text);
    v(_timer);
}

void LoseReason::onActivate() {
    if (!_text) return;
    const GameManager* gm = GameManager::Instance();
    // The wolf first: its catch can be followed by the timer running out during the second
    // before the switch, and the catch is what lost the level.
    if (gm && gm->IsOver) {
        _text->setText(kWolf);
        return;
    }
    _text->setText(_timer && _timer->TimeLeft() <= 0.0f ? kTimeUp : "");
}

void LoseReason::SetParts(TextLabel* text, LevelTimer* timer) {
    _text = text;
    _timer = timer;
}
