#include "game/states/win_state.h"

#include <cstdio>
#include <cstdlib>

#include "framework/managers/data_manager.h"
#include "game/level/camera_manager.h"
#include "game/level/level_manager.h"
#include "game/level/score_manager.h"
#include "game/player/player.h"
#include "platform/analytics.h"
#include "platform/button.h"
#include "platform/reference_visitor.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/text_label.h"
#include "platform/tween_service.h"

using VelmoEngine::Scripts::Managers::DataManager;

namespace {
int levelNumber() {
    DataManager* data = DataManager::Instance();
    return data ? data->Level : 1;
}

int shownNumber(const TextLabel& label) { return std::atoi(label.text().c_str()); }

std::string oneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
    return text;
}
}  // namespace

void WinState::visitReferences(ReferenceVisitor& v) {
    GameState::visitReferences(v);
    v(NextLevelButton);
    v(GoLoadoutButton);
    v(LevelComplate);
    v(CoinText);
    v(MultiplyText);
}

void WinState::Enter(GameState*) {
    if (manager) manager->PauseGame();
    node().setActive(true);
    if (manager && manager->CameraManager) manager->CameraManager->SwitchToFinishView();
    if (LevelComplate) LevelComplate->setText("LEVEL " + std::to_string(levelNumber()) + "\nCOMPLETED!");
    LevelManager* levels = LevelManager::Instance();
    if (levels && levels->Player) levels->Player->FinishBehaviours(true);
    const float score = levels ? static_cast<float>(levels->CurrentScore()) : 0.0f;
    scene().service<Analytics>().gameFinished(true, score, std::to_string(levelNumber()));
    // The tally banks the multiplied coins; the next-level control shows once it is done.
    if (NextLevelButton) NextLevelButton->node().setActive(false);
    if (CoinText) CoinText->setText("0");
    startRoutine(FinishCoinCalculated());
}

void WinState::Exit(GameState*) {
    LevelManager* levels = LevelManager::Instance();
    if (manager && manager->CameraManager) manager->CameraManager->SwitchToLoadoutView();
    if (levels && levels->Player) {
        if (!levels->Player->IsHuman) levels->Player->HappyAnimation(false);
        levels->Player->StartIdle();
    }
    node().setActive(false);
}

void WinState::NextLevel() {
    if (LevelManager* levels = LevelManager::Instance()) levels->NextLevel();
    if (manager) manager->SwitchState("Loadout");
}

void WinState::GoLoadout() { NextLevel(); }

Routine WinState::FinishCoinCalculated() {
    ScoreManager* score = ScoreManager::Instance();
    TweenService& tweens = scene().service<TweenService>();
    if (MultiplyText && score) {
        MultiplyText->node().setActive(true);
        MultiplyText->setText("x" + oneDecimal(score->Multiplier()));
        co_await tweens.scaleLocal(MultiplyText->node(), Vec3(1, 1, 1), 0.8f).waitForCompletion();
    }
    if (CoinText) {
        SceneNode& coinNode = CoinText->node();
        TweenService* service = &tweens;
        tweens.scaleLocal(coinNode, Vec3(1.2f, 1.2f, 1.2f), 0.5f).onComplete([service, &coinNode] {
            service->scaleLocal(coinNode, Vec3(1, 1, 1), 0.3f);
        });
    }
    co_await waitSeconds(0.2);
    if (score) {
        score->MultiplyCoins();
        if (CoinText) startRoutine(IncrementNumber(score->GetCurrentCoin()));
    }
    co_await waitSeconds(2.0);
    ResetWinStateVeriables();
}

Routine WinState::IncrementNumber(int lastValue) {
    if (!CoinText) co_return;
    int value = shownNumber(*CoinText);
    int difference = lastValue - value;
    for (;;) {
        if (value > lastValue) {
            CoinText->setText(std::to_string(lastValue));
            co_return;
        }
        co_await endOfFrame();
        CoinText->setText(std::to_string(value));
        // Large tallies take about 60 frames; below 60 we count one coin a frame from then on.
        if (difference < 60) difference = 60;
        value += difference / 60;
    }
}

void WinState::ResetWinStateVeriables() {
    if (MultiplyText) {
        MultiplyText->setFaceColor(ColorBytes{231, 208, 23, 255});
        MultiplyText->node().setLocalScale(Vec3(0, 0, 0));
        MultiplyText->node().setActive(false);
    }
    if (NextLevelButton) NextLevelButton->node().setActive(true);
}
