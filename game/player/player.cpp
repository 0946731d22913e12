#include "game/player/player.h"

#include "framework/managers/game_manager.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player_animation_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
constexpr size_t kHumanLook = 0;
constexpr size_t kDogLook = 1;
constexpr double kGetUpSeconds = 1.2;
// The ground rays start at this world height, whatever the character's own height, and reach
// kGroundRayLength down: ground between heights 1 and -4 counts.
constexpr float kGroundRayHeight = 1.0f;
constexpr float kGroundRayLength = 5.0f;

// Unlike std::clamp this stays defined when the authored limits cross: the lower one is tested
// first.
float clampToLimits(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
}  // namespace

void Player::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_playerAnimationController);
    v(_players);
    v(_dynamicJoystick);
}

void Player::onCreate() {
    ShowChosenLook();
}

void Player::ShowChosenLook() {
    const size_t look = IsHuman ? kHumanLook : kDogLook;
    if (look >= _players.size() || !_players[look]) return;
    SceneNode& shown = *_players[look];
    shown.setActive(true);
    // Inactive nodes are searched too, so that a character built under an inactive parent
    // still finds its animator.
    if (_playerAnimationController)
        _playerAnimationController->SetAnimator(shown.getComponentInChildren<Animator>(true));
}

void Player::UseLook(bool human) {
    if (human == IsHuman) return;
    const size_t hidden = IsHuman ? kHumanLook : kDogLook;
    if (hidden < _players.size() && _players[hidden]) _players[hidden]->setActive(false);
    IsHuman = human;
    ShowChosenLook();
}

void Player::onActivate() {
    _canMove = false;
}

void Player::ResetPlayer(const Vec3& startPos) {
    _canMove = false;
    node().setWorldPosition(startPos);
    node().setLocalRotation(identityQuat());
}

void Player::GetUp() {
    startRoutine(StartDelay());
    if (!IsHuman && _playerAnimationController) _playerAnimationController->GetUp();
}

Routine Player::StartDelay() {
    co_await waitSeconds(kGetUpSeconds);
    _canMove = true;
}

void Player::StartIdle() {
    if (_playerAnimationController) _playerAnimationController->StartIdle();
}

void Player::HappyAnimation(bool status) {
    if (_playerAnimationController) _playerAnimationController->Happy(status);
}

void Player::FinishBehaviours(bool isWin) {
    if (!_playerAnimationController) return;
    if (!IsHuman) _playerAnimationController->Happy(isWin);
    _playerAnimationController->Run(false);
    _playerAnimationController->FinishBehaviours(isWin);
}

void Player::Run(bool status) {
    if (_playerAnimationController) _playerAnimationController->Run(status);
}

bool Player::GameInProgress() const {
    return GameManager::HasInstance() && GameManager::Instance()->IsGameInProgress();
}

bool Player::HasGroundAt(float x, float z) {
    const LayerMask walkable = Layers::of(scene()).named("WalkableGround");
    return scene()
        .service<PhysicsWorld>()
        .raycast(Vec3(x, kGroundRayHeight, z), Vec3(0, -1, 0), kGroundRayLength, walkable)
        .has_value();
}

void Player::tick() {
    if (!GameInProgress() || !_canMove) return;
    const Vec3 move = _dynamicJoystick ? _dynamicJoystick->MoveVector() : Vec3(0, 0, 0);
    if (isZero(move)) {
        Run(false);
        return;
    }
    Run(true);

    const Vec3 from = node().worldPosition();
    node().translate(move * _moveSpeed * deltaTime(), Space::World);
    const Vec3 to = node().worldPosition();

    // z is tested first with the old x, then x with the z just chosen: towards a hole along a
    // diagonal the axis that would leave the ground stops and the other slides on.
    const float z = HasGroundAt(from.x, to.z) ? to.z : from.z;
    const float x = HasGroundAt(to.x, z) ? to.x : from.x;
    node().setWorldPosition(Vec3(clampToLimits(x, _XBoundaryMinLimit, _XBoundaryMaxLimit), from.y,
                                 clampToLimits(z, _ZBoundaryMinLimit, _ZBoundaryMaxLimit)));
    node().setWorldRotation(lookRotation(move, Vec3(0, 1, 0)));
}

void Player::SetAnimationController(PlayerAnimationController* controller) {
    _playerAnimationController = controller;
}

void Player::SetJoystick(DynamicJoystick* joystick) {
    _dynamicJoystick = joystick;
}
