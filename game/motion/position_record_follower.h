#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class PositionRecorder;

// Settings for following a recorder's history with a delay. Nothing reads them yet: the
// following itself is not written.
class PositionRecordFollower : public Component {
public:
    COMPONENT_CLONE(PositionRecordFollower)

    Ref<PositionRecorder> Target;
    int Delay = 0;

    bool followPositionX() const { return _followPositionX; }
    bool followPositionY() const { return _followPositionY; }
    bool followPositionZ() const { return _followPositionZ; }
    void setFollowPosition(bool x, bool y, bool z) {
        _followPositionX = x;
        _followPositionY = y;
        _followPositionZ = z;
    }

    void visitReferences(ReferenceVisitor& visitor) override;

private:
    bool _followPositionX = false;
    bool _followPositionY = false;
    bool _followPositionZ = false;
};
