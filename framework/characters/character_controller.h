#pragma once
#include "platform/component.h"

namespace VelmoEngine::Scripts::Characters {

// The framework's runner character: runs forward by itself and is steered sideways by touch.
class CharacterController : public Component {
public:
    COMPONENT_CLONE(CharacterController)

    float RoadWidth = 4;
    float RoadHeight = 4;
    float MovementDelay = 1;

    // Back to the start: local x and y as at creation, z 0, no rotation.
    void ResetPosition();
    void onCreate() override;

protected:
    float _startPosX = 0;
    float _startPosY = 0;
};

}  // namespace VelmoEngine::Scripts::Characters
