/*
 * Moves a runner each frame, tilts it with the input and plays out its fall into a gap. Creation
 * takes the box size and start position, which set the limits of movement; once the start delay is
 * over, each tick moves first and rotates second. Touching a gap disables the component and starts
 * a timed routine that ends in GameOver. The falling flag blocks a second fall until activation
 * clears it.
 */
#include "framework/characters/character_controller.h"

#include <algorithm>

#include "framework/characters/humanoid_controller.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/input_manager.h"
#include "framework/variables/game_state_name.h"
#include "framework/variables/layer_name.h"
#include "platform/animation/animator.h"
#include "platform/animation/tween_service.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace VelmoEngine::Scripts::Characters {

namespace {
// Where the model sits under the controller's node: its feet on the ground under the box.
const Vec3 kModelLocalPosition(0.0f, -0.722f, 0.0f);
constexpr float kFallTiltSeconds = 0.2f;
constexpr double kGameOverDelaySeconds = 1.1;

bool onLayer(const SceneNode& node, const char* layerName) {
    return node.layer() == Layers::of(node.scene()).index(layerName);
}
}  // namespace

void CharacterController::onCreate() {
    _humanoidController = getComponent<HumanoidController>();
    Vec3 size(0, 0, 0);
    if (const auto* box = getComponent<BoxCollider>()) {
        size = box->worldBounds().size();
    } else {
        Log::error("CharacterController on \"" + node().name() +
                   "\" has no BoxCollider; it may use the whole road to the edges");
    }
    // The limit applies to the centre, so half the box stays inside each edge: a road 4 wide and a
    // box 1 wide allow 1.5 either way.
    _maxBoundsX = (RoadWidth - size.x) * 0.5f;
    _maxBoundsY = (RoadHeight - size.y) * 0.5f;
    if (_maxBoundsX < 0 || _maxBoundsY < 0) {
        Log::error(
            "CharacterController on \"" + node().name() +
            "\": its box collider is wider or taller than the road; it is held at its start along that axis");
        // A negative limit would give std::clamp a lower bound above its upper one, which is
        // undefined; 0 pins the axis to its start.
        _maxBoundsX = std::max(_maxBoundsX, 0.0f);
        _maxBoundsY = std::max(_maxBoundsY, 0.0f);
    }
    _startPosX = node().localPosition().x;
    _startPosY = node().localPosition().y;
}

void CharacterController::onBegin() {
    schedule(MovementDelay, [this] { _shouldMove = true; });
}

void CharacterController::onActivate() {
    // Run is ignored while the humanoid is dying, so StopDying has to come first when a fallen
    // character is activated again.
    if (_humanoidController) _humanoidController->Run();
    _falling = false;
    _currentMovement = 0;
}

void CharacterController::tick() {
    if (!_shouldMove) return;
    MoveStep();
    if (RotateByMovement) RotateStep();
}

void CharacterController::MoveStep() {
    const float dt = deltaTime();
    SceneNode& self = node();
    if (AutoMoveForward) self.setWorldPosition(self.worldPosition() + self.forward() * dt * ForwardSpeed);

    const auto* input = Managers::InputManager::Instance();
    const float touchX = input ? input->TouchX : 0.0f;
    // No inertia means the input is taken as it is.
    const float follow = MovementInertia > 0.0f ? std::clamp(dt / MovementInertia, 0.0f, 1.0f) : 1.0f;
    // Closes a share of the gap to the input: at dt 0.02 and inertia 1 that is 2% per frame, and a
    // frame as long as the inertia closes it whole.
    _currentMovement += (touchX - _currentMovement) * follow;

    const Vec3 p = self.worldPosition();
    const Vec3 aimed = p + Vec3(1, 0, 0) * _currentMovement * LeftRightSpeed;
    // The aimed point lies one second of travel away and dt is the fraction covered: movement 0.5
    // at speed 12 aims 6 units off, and dt 0.02 moves 0.12.
    const Vec3 moved = lerpClamped(p, aimed, std::clamp(dt, 0.0f, 1.0f));

    const float x = _startPosX + std::clamp(moved.x - _startPosX, -_maxBoundsX, _maxBoundsX);
    float y = moved.y;
    if (MoveUpAndDown) y = _startPosY + std::clamp(y - _startPosY, -_maxBoundsY, _maxBoundsY);
    self.setWorldPosition(Vec3(x, y, moved.z));
}

void CharacterController::RotateStep() {
    const auto* input = Managers::InputManager::Instance();
    const float touchX = input ? input->TouchX : 0.0f;
    const float touchY = input ? input->TouchY : 0.0f;
    const Vec3 angles(touchY * RotationAngleX, touchX * RotationAngleY, touchX * RotationAngleZ);

    // With no RotationObject the node itself tilts, which can turn the forward axis that MoveStep
    // advances along.
    SceneNode& tilted = RotationObject ? *RotationObject : node();
    if (!SlerpRotation) {
        tilted.rotate(angles, Space::Self);
        return;
    }
    tilted.setWorldRotation(
        slerpClamped(tilted.worldRotation(), quatFromEuler(angles), deltaTime() * RotationSmooth));
}

void CharacterController::onZoneEnter(Collider& other) {
    const SceneNode& otherNode = other.node();
    if (_humanoidController && onLayer(otherNode, Variables::LayerName::GameCube))
        _humanoidController->Push();
    // A second gap touched during the fall must not start another Die routine.
    if (_falling) return;
    if (onLayer(otherNode, Variables::LayerName::Gap)) StartFall();
}

void CharacterController::StartFall() {
    _falling = true;
    setEnabled(false);
    // Hands the body to the physics simulation for the fall; Die makes it kinematic again.
    if (auto* body = getComponent<PhysicsBody>()) body->setKinematic(false);
    scene().service<TweenService>().rotateWorld(node(), Vec3(90, 0, 0), kFallTiltSeconds);
    if (_humanoidController) _humanoidController->Die();
    startRoutine(Die());
}

Routine CharacterController::Die() {
    // The wait outlasts the 0.2 second tilt. The body and the dying flag are restored before the
    // state switch, so code reacting to GameOver finds them reset.
    co_await waitSeconds(kGameOverDelaySeconds);
    if (auto* body = getComponent<PhysicsBody>()) body->setKinematic(true);
    if (_humanoidController) _humanoidController->StopDying();
    if (auto* manager = Managers::GameManager::Instance())
        manager->SwitchState(Variables::GameStateName::GameOver);
}

void CharacterController::ResetPosition() {
    SceneNode& self = node();
    self.setWorldPosition(Vec3(_startPosX, _startPosY, 0));
    self.setWorldRotation(identityQuat());
    if (!_humanoidController) return;

    _humanoidController->StopDying();
    const Animator* animator = _humanoidController->CharacterAnimator;
    SceneNode* model = animator ? animator->node().parent() : nullptr;
    // An animator right under this node has no model between them to put back.
    if (!model || model == &self || self.isDescendantOf(*model)) return;
    // The checks above keep out an ancestor of this node, which would close a loop in the tree.
    // The parent is set first because the local rotation and position are relative to it.
    model->setParent(&self);
    model->setLocalRotation(identityQuat());
    model->setLocalPosition(kModelLocalPosition);
}

void CharacterController::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(RotationObject);
    v(_humanoidController);
}

}  // namespace VelmoEngine::Scripts::Characters
