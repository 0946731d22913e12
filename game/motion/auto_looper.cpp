#include "game/motion/auto_looper.h"

#include "platform/scene.h"
#include "platform/tween_service.h"

void AutoLooper::onBegin() {
    scene()
        .service<TweenService>()
        .moveLocalAxis(node(), Axis::X, ToMoveX, Duration)
        .setEase(Ease)
        .setLoops(-1, LoopType::Yoyo);
}
