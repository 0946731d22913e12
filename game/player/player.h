#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class DynamicJoystick;
class PlayerAnimationController;
class Routine;

// The character the player herds with: the dog or, in the second look, the human shepherd.
// While the game is in progress and movement is allowed it runs along the joystick's direction,
// stays on the walkable ground and inside its boundary rectangle, and faces where it runs.
class Player : public Component {
public:
    COMPONENT_CLONE(Player)

    // Which of the two looks to use: element 0 of the looks is the human, element 1 the dog.
    bool IsHuman = false;
    // Set 1.2 s after GetUp; cleared on activation and by ResetPlayer.
    bool _canMove = false;

    void onCreate() override;
    void onActivate() override;
    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    void ResetPlayer(const Vec3& startPos);
    void GetUp();
    void StartIdle();
    void HappyAnimation(bool status);
    void FinishBehaviours(bool isWin);
    // Switches to the human look or back to the dog after creation: the other look is hidden
    // and the animation controller follows the shown one.
    void UseLook(bool human);

    // Wiring by the scene builder. Both looks are inactive as authored; onCreate shows one.
    void SetLooks(const std::vector<SceneNode*>& players) { _players.assign(players.begin(), players.end()); }
    void SetAnimationController(PlayerAnimationController* controller);
    void SetJoystick(DynamicJoystick* joystick);
    // World units per second.
    void SetMoveSpeed(float speed) { _moveSpeed = speed; }
    // World coordinates the character may reach, both ends included.
    void SetXBoundary(float min, float max) {
        _XBoundaryMinLimit = min;
        _XBoundaryMaxLimit = max;
    }
    void SetZBoundary(float min, float max) {
        _ZBoundaryMinLimit = min;
        _ZBoundaryMaxLimit = max;
    }
    bool WithinBoundary(float x, float z) const {
        return x >= _XBoundaryMinLimit && x <= _XBoundaryMaxLimit && z >= _ZBoundaryMinLimit &&
               z <= _ZBoundaryMaxLimit;
    }

private:
    void ShowChosenLook();
    Routine StartDelay();
    void Run(bool status);
    bool GameInProgress() const;
    // Whether walkable ground lies under (x, z), looking down from height 1.
    bool HasGroundAt(float x, float z);

    Ref<PlayerAnimationController> _playerAnimationController;
    std::vector<Ref<SceneNode>> _players;
    Ref<DynamicJoystick> _dynamicJoystick;
    float _moveSpeed = 0;
    float _XBoundaryMinLimit = 0;
    float _XBoundaryMaxLimit = 0;
    float _ZBoundaryMaxLimit = 0;
    float _ZBoundaryMinLimit = 0;
};
