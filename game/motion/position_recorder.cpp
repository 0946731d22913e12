#include "game/motion/position_recorder.h"

#include <algorithm>

#include "platform/core/scene_node.h"

void PositionRecorder::onActivate() {
    _positionHistory.clear();
    // One more than the limit: tick inserts before it trims, and must not reallocate.
    _positionHistory.reserve(static_cast<size_t>(std::max(_maxHistory, 0)) + 1);
}

void PositionRecorder::tick() {
    _positionHistory.insert(_positionHistory.begin(), node().worldPosition());
    const size_t limit = static_cast<size_t>(std::max(_maxHistory, 0));
    if (_positionHistory.size() > limit)
        _positionHistory.erase(_positionHistory.begin() + static_cast<long>(limit));
}
