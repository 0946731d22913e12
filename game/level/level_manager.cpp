#include "game/level/level_manager.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "game/flock/flock_agent.h"
#include "game/level/finish.h"
#include "game/level/camera_manager.h"
#include "game/level/level_selection.h"
#include "framework/spawner/spawner.h"
#include "platform/physics_body.h"
#include "platform/reference_visitor.h"
#include "platform/text_label.h"
#include "platform/ui_image.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Pooling::PoolRegistry;

void LevelManager::onCreate() {
    PersistentSingleton::onCreate();
    // A second manager has just removed itself; it must not take anything over.
    if (_instance != this) return;
    PoolRegistry::SetCurrent(this);
    CameraManager::SquidGameQuery = [] { return LevelManager::HasInstance() && LevelManager::Instance()->SquidGame; };
    if (DataManager* data = DataManager::Instance()) {
        data->LoadData();
        _currentLevel = data->Level;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (size_t i = 0; i < _finishes.size(); ++i) {
        const int index = static_cast<int>(i);
        if (_finishes[i]) _finishes[i]->SetColor(gm->GetColor(index), gm->GetMaterial(index, false));
    }
}

void LevelManager::onDestroy() {
    if (PoolRegistry::Current() == this) PoolRegistry::SetCurrent(nullptr);
    PersistentSingleton::onDestroy();
}

void LevelManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(LeftLineObjects);
    v(RightLineObjects);
    v(BottomLineObjects);
    v(TopLineObjects);
    v(LeftLineBridge);
    v(RightLineBridge);
    v(BottomLineBridge);
    v(TopLineBridge);
    v(FightPartical);
    v(LoseParticles);
    v(_squidPool);
    v(_squidLeftRow);
    v(_squidMiddleRow);
    v(_squidRightRow);
    v(_levelObjectContainer);
}

void LevelManager::SetSquidNodes(SceneNode* pool, SceneNode* leftRow, SceneNode* middleRow, SceneNode* rightRow) {
    _squidPool = pool;
    _squidLeftRow = leftRow;
    _squidMiddleRow = middleRow;
    _squidRightRow = rightRow;
}

void LevelManager::SelectLevel() {
    CurrentLevelData = SelectLevelData(Levels, _currentLevel, CpiVideo, scene().random(), _generatedLevel);
}

namespace {
Finish* firstPenOf(const std::vector<Finish*>& pens, const ColorRGBA& color) {
    for (Finish* pen : pens)
        if (pen && approxEqual(pen->FlockAgentColor, color)) return pen;
    return nullptr;
}
}  // namespace

void LevelManager::AddFinishRequirement(const ColorRGBA& color) {
    Finish* pen = firstPenOf(_finishes, color);
    if (!pen) return;
    pen->MinRequiredAgent += 1;
    if (pen->DeliveryText) pen->DeliveryText->setText(std::to_string(pen->MinRequiredAgent));
}

void LevelManager::AddSheepToFinish(FlockAgent* flockAgent) {
    if (!flockAgent) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->ColorCount() > 0 && approxEqual(flockAgent->FlockAgentColor, gm->GetColor(0))) {
        if (!_finishAgents) _finishAgents.emplace();
        _finishAgents->push_back(flockAgent);
    }
    Finish* pen = firstPenOf(_finishes, flockAgent->FlockAgentColor);
    if (pen && pen->CurrentAgent < pen->MinRequiredAgent) {
        pen->CurrentAgent += 1;
        if (pen->DeliveryText) pen->DeliveryText->setText(std::to_string(pen->MinRequiredAgent - pen->CurrentAgent));
        if (pen->FillImage)
            pen->FillImage->setFillAmount(static_cast<float>(pen->CurrentAgent) / static_cast<float>(pen->MinRequiredAgent));
    }
    for (const Finish* p : _finishes)
        if (p && p->MinRequiredAgent != p->CurrentAgent) return;
    if (!gm || !gm->IsGameInProgress() || _finished) return;
    _finished = true;
    if (SquidGame) {
        SquidFinish();
        return;
    }
    gm->SwitchState("Win");
}

int LevelManager::CurrentScore() const {
    int total = 0;
    for (const Finish* pen : _finishes)
        if (pen) total += pen->CurrentAgent;
    return total;
}

// The staged finish of the squid mode. The camera goes close at once; the dog's celebration and
// the falling rows come with the player and the squid routine.
void LevelManager::SquidFinish() {
    if (!SquidGame) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CameraManager) gm->CameraManager->SwitchToSquidCloseView();
}

void LevelManager::SpawnCoin(const Vec3& position) {
    if (!CoinSpawner) return;
    for (int i = 0; i < 2; ++i) {
        SceneNode* coin = CoinSpawner->Spawn(position);
        if (!coin) continue;
        if (auto* body = coin->getComponent<PhysicsBody>()) body->addForce(Vec3(0, 0, -500));
    }
}
