#include "game/level/hud/coin_image.h"

#include "framework/pooling/poolable_object.h"
#include "game/level/hud/score_manager.h"
#include "platform/animation/tween_service.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"

using VelmoEngine::Scripts::Pooling::PoolableObject;

namespace {
constexpr float kFlightSeconds = 1.0f;
constexpr float kLandingScale = 0.5f;
}  // namespace

void CoinImage::onActivate() {
    TweenService& tweens = scene().service<TweenService>();
    tweens.scaleLocal(node(), kLandingScale, kFlightSeconds);
    const RectTransform* target =
        ScoreManager::HasInstance() ? ScoreManager::Instance()->CoinPosition : nullptr;
    if (!target) {
        // Nothing to fly to: the icon stays where it was placed for the time of a flight.
        schedule(kFlightSeconds, [this] { ReturnToPool(); });
        return;
    }
    tweens.moveLocal(node(), target->node().localPosition(), kFlightSeconds).onComplete([this] {
        ReturnToPool();
    });
}

void CoinImage::ReturnToPool() {
    if (auto* pooled = getComponent<PoolableObject>()) pooled->Destroy();
}

// Tweens outlive their node's activation. A pool switches each clone on once when it makes it,
// and a level reset takes flying icons back: either way the old flight must not go on and hand
// the icon back to its pool in the middle of its next one.
void CoinImage::onDeactivate() {
    scene().service<TweenService>().killTweensOf(node());
    cancelScheduled();
}
