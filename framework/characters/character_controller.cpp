#include "framework/characters/character_controller.h"

#include "platform/scene_node.h"

namespace VelmoEngine::Scripts::Characters {

void CharacterController::onCreate() {
    _startPosX = node().localPosition().x;
    _startPosY = node().localPosition().y;
}

void CharacterController::ResetPosition() {
    node().setWorldPosition(Vec3(_startPosX, _startPosY, 0));
    node().setWorldRotation(identityQuat());
}

}  // namespace VelmoEngine::Scripts::Characters
