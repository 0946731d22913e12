#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace VelmoEngine::Scripts::Characters {

class HumanoidController;

// The framework's runner character: after MovementDelay it runs along its forward axis by itself,
// is steered sideways by InputManager.TouchX within the road, tilts with the input, pushes boxes
// ("GameCube") and falls into gaps ("Gap"), after which the game is over.
class CharacterController : public Component {
public:
    COMPONENT_CLONE(CharacterController)

    // Authored in [2, 5].
    float RoadWidth = 4;
    float RoadHeight = 4;
    // Seconds from the controller's first frame until it moves.
    float MovementDelay = 1;
    // Authored; no step reads it.
    bool MoveLeftAndRight = true;

protected:
    // The smoothed horizontal input.
    float _currentMovement = 0;

public:
    // Seconds over which the horizontal input is smoothed.
    float MovementInertia = 1;
    // Units per second at full input.
    float LeftRightSpeed = 12;
    bool AutoMoveForward = true;
    float ForwardSpeed = 12;
    // Holds the height within the road band.
    bool MoveUpAndDown = true;
    // Authored; no step reads it.
    float UpDownSpeed = 12;
    bool RotateByMovement = true;
    // Tilted instead of the character's own node when set.
    Ref<SceneNode> RotationObject;
    float RotationSmooth = 5;
    // Eases towards the tilt of the input (true) or turns by it every frame (false).
    bool SlerpRotation = true;
    // Degrees at full input.
    float RotationAngleX = 60;
    float RotationAngleY = 0;
    float RotationAngleZ = 120;

    void onCreate() override;
    void onBegin() override;
    void onActivate() override;
    void tick() override;
    void onZoneEnter(Collider& other) override;
    void visitReferences(ReferenceVisitor& v) override;

    // Back to the start: the x and y of creation, z 0, no rotation, the model back in place.
    void ResetPosition();

    bool ShouldMove() const { return _shouldMove; }
    bool IsFalling() const { return _falling; }
    float MaxBoundsX() const { return _maxBoundsX; }
    float MaxBoundsY() const { return _maxBoundsY; }

private:
    void MoveStep();
    void RotateStep();
    void StartFall();
    Routine Die();

    bool _shouldMove = false;
    float _maxBoundsX = 0;
    float _maxBoundsY = 0;
    float _startPosX = 0;
    float _startPosY = 0;
    Ref<HumanoidController> _humanoidController;
    bool _falling = false;
};

}  // namespace VelmoEngine::Scripts::Characters
