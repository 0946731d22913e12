#include "game/states/win_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/managers/data_manager.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/player/player.h"
#include "platform/analytics/analytics.h"
#include "platform/animation/tween_service.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DataManager;

namespace {
int levelNumber() {
    DataManager* data = DataManager::Instance();
    return data ? data->Level : 1;
}

int shownNumber(const TextLabel& label) {
    return std::atoi(label.text().c_str());
}

// The multiplier as the "0.0" pattern shows a single: the value is first taken to 7
// significant digits, and those digits are rounded to one decimal with halves away from zero
// (1.25 shows 1.3, and 0.95, stored as 0.949999988, shows 1.0).
std::string oneDecimal(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[40];
    std::snprintf(text, sizeof(text), "%.6e", std::fabs(static_cast<double>(value)));
    const char* e = std::strchr(text, 'e');
    std::string digits;
    for (const char* c = text; c != e; ++c)
        if (*c != '.') digits += *c;
    // value = digits x 10^(exponent - 6), so the tenths are digits x 10^(exponent - 5).
    const int shift = std::atoi(e + 1) - 5;
    std::string tenths;
    if (shift >= 0) {
        tenths = digits + std::string(static_cast<size_t>(shift), '0');
    } else if (7 + shift >= 0) {
        const size_t kept = static_cast<size_t>(7 + shift);
        tenths = "0";
        tenths += digits.substr(0, kept);
        if (digits[kept] >= '5') {
            size_t i = tenths.size();
            while (tenths[--i] == '9') tenths[i] = '0';
            tenths[i] += 1;
        }
    } else {
        tenths = "0";
    }
    tenths.erase(0, std::min(tenths.find_first_not_of('0'), tenths.size()));
    if (tenths.empty()) return "0.0";
    if (tenths.size() == 1) tenths.insert(tenths.begin(), '0');
    // Appended piece by piece: gcc 12 warns falsely about `"-" + string` at -O2.
    std::string shown = value < 0 ? "-" : "";
    shown += tenths.substr(0, tenths.size() - 1);
    shown += '.';
    shown += tenths.back();
    return shown;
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
    _tallyRunning = true;
    _coinsMultiplied = false;
    startRoutine(FinishCoinCalculated());
}

void WinState::Exit(GameState*) {
    LevelManager* levels = LevelManager::Instance();
    if (manager && manager->CameraManager) manager->CameraManager->SwitchToLoadoutView();
    // A wolf that caught a sheep after the pens were full (its lose delay finds the game won)
    // leaves the flag set; only a restart would clear it, so every later level's wolves would
    // be harmless. The next level starts clear.
    if (manager) manager->IsOver = false;
    if (levels && levels->Player) {
        if (!levels->Player->IsHuman) levels->Player->HappyAnimation(false);
        levels->Player->StartIdle();
    }
    node().setActive(false);
}

void WinState::NextLevel() {
    finishTally();
    if (LevelManager* levels = LevelManager::Instance()) levels->NextLevel();
    if (manager) manager->SwitchState("Loadout");
}

void WinState::GoLoadout() {
    NextLevel();
}

// The back-to-menu control is shown throughout the tally: a press before the tally is done
// gets its result at once, so that either control banks the multiplied coins.
void WinState::finishTally() {
    if (!_tallyRunning) return;
    _tallyRunning = false;
    ScoreManager* score = ScoreManager::Instance();
    if (score && !_coinsMultiplied) score->MultiplyCoins();
    _coinsMultiplied = true;
    if (score && CoinText) CoinText->setText(std::to_string(score->GetCurrentCoin()));
    ResetWinStateVeriables();
}

Routine WinState::FinishCoinCalculated() {
    ScoreManager* score = ScoreManager::Instance();
    TweenService& tweens = scene().service<TweenService>();
    if (MultiplyText && score) {
        MultiplyText->node().setActive(true);
        std::string caption = "x";
        caption += oneDecimal(score->Multiplier());
        MultiplyText->setText(caption);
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
        _coinsMultiplied = true;
        if (CoinText) startRoutine(IncrementNumber(score->GetCurrentCoin()));
    }
    co_await waitSeconds(2.0);
    ResetWinStateVeriables();
    _tallyRunning = false;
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
