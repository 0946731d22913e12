/*
 * Gives each pen in the list the colour and material of its own index. An empty entry still uses
 * up its index, so later pens keep their colours; without a game manager nothing changes.
 */
#include "game/level/flow/finish_controller.h"

#include "framework/managers/game_manager.h"
#include "game/level/flow/finish.h"
#include "platform/core/reference_visitor.h"

using VelmoEngine::Scripts::Managers::GameManager;

void FinishController::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_finishs);
}

void FinishController::SetFinishColor() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (size_t i = 0; i < _finishs.size(); ++i) {
        if (!_finishs[i]) continue;
        const int index = static_cast<int>(i);
        _finishs[i]->SetColor(gm->GetColor(index), gm->GetMaterial(index, false));
    }
}
