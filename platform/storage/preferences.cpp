/*
 * Saves a dirty, file-backed store after the late tick, with failures spacing attempts by 1, 2, 4
 * and up to 60 seconds. An attached store is not owned and must outlive its use here.
 */
#include "platform/storage/preferences.h"

#include <algorithm>

#include "platform/core/scene.h"

void Preferences::attach(PreferenceStore& store) {
    _store = &store;
    _retryDelay = 0;
    _retryAt = 0;
}

void Preferences::onAfterLateTick() {
    if (!_store->isDirty() || _store->filePath().empty()) return;
    const double now = _scene.clock().time;
    if (now < _retryAt) return;
    if (_store->save()) {
        _retryDelay = 0;
        _retryAt = 0;
        return;
    }
    _retryDelay = _retryDelay == 0 ? kFirstRetryDelay : std::min(2 * _retryDelay, kMaxRetryDelay);
    _retryAt = now + _retryDelay;
}
