/*
 * Each call looks the tween up again in the service by slot and serial, since the slot may
 * meanwhile hold another tween. Setters change the record if it is still there and return the
 * handle either way, so chains work on dead tweens too.
 */
#include "platform/animation/tween.h"

#include "platform/animation/tween_service.h"

Tween& Tween::setEase(Ease ease) {
    if (!_service) return *this;
    if (auto* r = _service->find(_slot, _serial)) r->ease = ease;
    return *this;
}

Tween& Tween::setLoops(int count, LoopType type) {
    if (!_service) return *this;
    if (auto* r = _service->find(_slot, _serial)) {
        // Zero is stored as it is; advance() raises it to one play.
        r->loops = count < 0 ? -1 : count;
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (!_service) return *this;
    if (auto* r = _service->find(_slot, _serial)) r->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::linkTo(const SceneNode& node) {
    if (!_service) return *this;
    if (auto* r = _service->find(_slot, _serial)) r->link = &node;
    return *this;
}

void Tween::kill() {
    // release() takes only a slot, so without this check a stale handle would free whichever tween
    // now uses it.
    if (!_service || !_service->find(_slot, _serial)) return;
    _service->release(_slot);
}

bool Tween::isActive() const {
    return _service && _service->find(_slot, _serial);
}

bool Tween::isComplete() const {
    // The record is gone by then, so the answer comes from the flag kept per serial.
    return _service && _service->wasCompleted(_serial);
}

RoutineAwait Tween::waitForCompletion() const {
    // The routine may outlast this handle, often a temporary, so the condition holds its own copy.
    const Tween self = *this;
    return waitUntil([self] { return !self.isActive(); });
}
