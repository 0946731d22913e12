#pragma once
#include "framework/tools/persistent_singleton.h"
#include "platform/core/ref.h"

class RectTransform;
class TextLabel;

namespace VelmoEngine::Scripts::Spawner {
class Spawner;
}

// The coins of the current level: counted on pick-up, shown with the saved coins, multiplied by
// the win state's tally and banked by the level manager. A picked-up coin also sends a coin icon
// flying from the picker's place on the screen to the counter.
class ScoreManager : public VelmoEngine::Scripts::Tools::PersistentSingleton<ScoreManager> {
public:
    COMPONENT_CLONE(ScoreManager)

    // Not saved yet; the level manager banks it and the win state reads it.
    int _currentLevelCoin = 0;
    Ref<TextLabel> _currentLevelCoinText;
    // The counter's coin icon: flying icons end at its local position.
    Ref<RectTransform> CoinPosition;
    Ref<RectTransform> GemImage;
    // Flying icons become its children; its grandparent's rectangle must cover the screen.
    Ref<RectTransform> MainCanvas;
    // Its template carries a CoinImage and a PoolableObject.
    Ref<VelmoEngine::Scripts::Spawner::Spawner> CoinSpawner;

    // The level's own multiplier when one is set, otherwise the player's income.
    float Multiplier() const;

    // With a `transform`, an icon flies from where that node shows on the screen to the counter.
    void AddCoins(int number, SceneNode* transform);
    void RefreshText();
    // In single precision, rounded to the nearest integer with ties to even: 3 x 1.5 gives 4.
    void MultiplyCoins();
    void ResetCoins();
    // 0 or less hands the multiplier back to the player's income.
    void SetCurrentLevelMultiplier(float multiplier) { _currentLevelMultiplier = multiplier; }
    int GetCurrentCoin() const { return _currentLevelCoin; }
    int GetCoins() const;

    void visitReferences(ReferenceVisitor& v) override;

private:
    void PlaceFlyingCoin(SceneNode& icon, const SceneNode& from);

    float _currentLevelMultiplier = 0;
};
