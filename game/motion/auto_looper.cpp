/*
 * Sets up one tween in onBegin and leaves the motion to the tween service, so the component has no
 * tick.
 */
#include "game/motion/auto_looper.h"

#include "platform/animation/tween_service.h"
#include "platform/core/scene.h"

void AutoLooper::onBegin() {
    scene()
        .service<TweenService>()
        .moveLocalAxis(node(), Axis::X, ToMoveX, Duration)
        .setEase(Ease)
        .setLoops(-1, LoopType::Yoyo);
}
