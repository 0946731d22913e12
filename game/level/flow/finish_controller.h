#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class Finish;

// Colours a list of pens as the level manager does at its creation.
class FinishController : public Component {
public:
    COMPONENT_CLONE(FinishController)
    void SetFinishColor();
    void visitReferences(ReferenceVisitor& v) override;

    std::vector<Ref<Finish>> _finishs;
    std::vector<Vec3> _positions;  // authored; nothing reads it
};
