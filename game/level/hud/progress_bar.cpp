#include "game/level/hud/progress_bar.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "game/flock/flock.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::GameManager;

void ProgressBar::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_player);
    v(_progressImage);
    v(_levelText);
}

void ProgressBar::SetParts(SceneNode* player, UiImage* progressImage, TextLabel* levelText) {
    _player = player;
    _progressImage = progressImage;
    _levelText = levelText;
}

void ProgressBar::onActivate() {
    CurrentCount = 0;
    DataManager* data = DataManager::Instance();
    _currentLevel = data ? data->Level : 1;
    TotolSheepCount = 0;
    if (_currentLevel == 21) {
        TotolSheepCount = 200;
    } else if (LevelManager* levels = LevelManager::Instance()) {
        for (const Flock* flock : levels->Flocks) {
            if (!flock || flock->FlockAgentType != FlockAgentType::Sheep) continue;
            if (!flock->node().activeInHierarchy() || !flock->enabled()) continue;
            TotolSheepCount += static_cast<float>(flock->StartingAgentCount);
        }
    }
    SetLevel(_currentLevel);
}

void ProgressBar::tick() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->IsGameInProgress() || !_progressImage) return;
    _progressImage->setFillAmount(TotolSheepCount > 0 ? CurrentCount / TotolSheepCount : 0.0f);
}

void ProgressBar::onDeactivate() {
    if (_progressImage) _progressImage->setFillAmount(0);
}

void ProgressBar::SetLevel(int level) {
    if (_levelText) _levelText->setText(std::to_string(level));
}

void ProgressBar::SetCurrentCount() {
    CurrentCount += 1;
    GameManager* gm = GameManager::Instance();
    if (TotolSheepCount == CurrentCount && gm && gm->IsGameInProgress()) gm->SwitchState("Win");
}

void ProgressBar::Refresh() {
    node().setActive(true);
}
