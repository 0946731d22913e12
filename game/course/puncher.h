#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

// A spring-loaded puncher: fired, it shoots out to local x = -_maxLeftPoint and comes back,
// its spring stretching along. It carries no damage logic of its own.
class Puncher : public Component {
public:
    COMPONENT_CLONE(Puncher)

    void onCreate() override;
    void onActivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    void PunchToTarget();
    void PunchBack();

    // Wiring of the authored values by the scene builder. speed is the seconds of each tween.
    void SetParts(SceneNode* spring, float speed, float maxLeftPoint);

private:
    Ref<SceneNode> _spring;
    float _speed = 0;
    float _maxLeftPoint = 0;
    float _startPosX = 0;
    float _springStartScaleX = 1;
};
