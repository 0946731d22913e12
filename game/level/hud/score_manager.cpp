#include "game/level/hud/score_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "framework/managers/data_manager.h"
#include "framework/spawner/spawner.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DataManager;

namespace {
// The player data, without making a data manager (and loading the save file) just to read it.
const DataManager* playerData() {
    return DataManager::HasInstance() ? DataManager::Instance() : nullptr;
}

constexpr float kFlyingCoinStartScale = 0.2f;
}  // namespace

void ScoreManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(_currentLevelCoinText);
    v(CoinPosition);
    v(GemImage);
    v(MainCanvas);
    v(CoinSpawner);
}

float ScoreManager::Multiplier() const {
    if (_currentLevelMultiplier > 0.0f) return _currentLevelMultiplier;
    const DataManager* data = playerData();
    return data ? data->Income : 1.0f;
}

int ScoreManager::GetCoins() const {
    const DataManager* data = playerData();
    return _currentLevelCoin + (data ? data->Coins : 0);
}

void ScoreManager::RefreshText() {
    if (_currentLevelCoinText) _currentLevelCoinText->setText(std::to_string(GetCoins()));
}

void ScoreManager::MultiplyCoins() {
    // The float product matters: 15 coins at an income of 1.1f make exactly 16.5 in single
    // precision (and go to the even 16), but 16.50000036 in double precision.
    const float product = Multiplier() * static_cast<float>(_currentLevelCoin);
    // llrint rounds ties to even in the default rounding mode, and unlike a cast it is defined
    // for values beyond the integer range.
    const long long rounded = std::llrint(product);
    _currentLevelCoin = static_cast<int>(std::clamp<long long>(rounded, INT_MIN, INT_MAX));
    RefreshText();
}

void ScoreManager::ResetCoins() {
    _currentLevelCoin = 0;
    RefreshText();
}

void ScoreManager::AddCoins(int number, SceneNode* transform) {
    _currentLevelCoin += number;
    RefreshText();
    if (!transform || !CoinSpawner) return;
    // The icon's tweens start in this frame's tween phase, from the placement made below.
    SceneNode* icon = CoinSpawner->Spawn(transform->worldPosition());
    if (!icon) return;
    PlaceFlyingCoin(*icon, *transform);
}

// The icon is first put at the projected point in the full-screen rectangle above the counter's
// canvas, then moved under the canvas without moving on the screen, so that it lands where the
// picker shows whatever the canvas's own layout.
void ScoreManager::PlaceFlyingCoin(SceneNode& icon, const SceneNode& from) {
    if (!MainCanvas) return;
    SceneNode* const parent = MainCanvas->node().parent();
    SceneNode* const screenNode = parent ? parent->parent() : nullptr;
    const auto* screenRect = screenNode ? screenNode->getComponent<RectTransform>() : nullptr;
    if (!screenRect) {
        Log::error("ScoreManager: MainCanvas \"" + MainCanvas->node().name() +
                   "\" has no grandparent rectangle to place flying coins in");
        return;
    }
    icon.setParent(screenNode, true);

    const Camera& camera = scene().service<VirtualCameraRig>().camera();
    const Vec3 screen = camera.worldToScreenPoint(from.worldPosition());
    // A point the rectangle's plane does not show (behind the camera) places the icon at the
    // rectangle's origin.
    Vec2 local(0, 0);
    Canvas::screenPointToLocalPointInRectangle(*screenRect, Vec2(screen.x, screen.y), &camera, local);

    icon.setLocalPosition(Vec3(0, 0, 0));
    if (auto* rect = icon.getComponent<RectTransform>())
        rect->setAnchoredPosition(local);
    else
        icon.setLocalPosition(Vec3(local, 0.0f));

    icon.setParent(&MainCanvas->node(), true);
    icon.setAsFirstSibling();
    icon.setLocalScale(Vec3(kFlyingCoinStartScale));
    icon.setActive(true);
}
