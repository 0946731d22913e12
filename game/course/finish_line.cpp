/*
 * Sorts what enters the line's zone by layer: a node on the Spawner layer has its spawner
 * disabled, one on the Player layer opens the door, and other layers are ignored. Opening starts a
 * tween and, beside it, a routine that later turns the door back.
 */
#include "game/course/finish_line.h"

#include "framework/spawner/spawner.h"
#include "framework/variables/layer_name.h"
#include "platform/animation/tween_service.h"
#include "platform/core/layers.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace {
const Vec3 kOpenAngles(0, 0, 90);
const Vec3 kClosedAngles(0, 0, 0);
constexpr float kOpenSeconds = 1.0f;
constexpr float kCloseSeconds = 0.5f;
}  // namespace

void FinishLine::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
}

void FinishLine::onZoneEnter(Collider& other) {
    using VelmoEngine::Scripts::Variables::LayerName;
    SceneNode& otherNode = other.node();
    if (otherNode.layer() == Layers::of(scene()).index(LayerName::Spawner)) {
        if (auto* spawner = otherNode.getComponent<VelmoEngine::Scripts::Spawner::Spawner>())
            spawner->setEnabled(false);
        return;
    }
    if (otherNode.layer() == Layers::of(scene()).index(LayerName::Player)) DoorOpen();
}

void FinishLine::DoorOpen() {
    if (!_door) return;
    scene().service<TweenService>().rotateLocal(*_door, kOpenAngles, kOpenSeconds);
    startRoutine(DoorClose());
}

// The wait runs from the start of the opening, not its end: with a close time of 3, the door
// stands fully open for about 2 seconds, as opening takes 1.
Routine FinishLine::DoorClose() {
    co_await waitSeconds(_doorStartCloseTime);
    // Tested again because the door may have changed during the wait.
    if (_door) scene().service<TweenService>().rotateLocal(*_door, kClosedAngles, kCloseSeconds);
}

void FinishLine::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(FinishPosition);
    v(_door);
}

void FinishLine::SetDoor(SceneNode* door, float doorStartCloseTime) {
    _door = door;
    _doorStartCloseTime = doorStartCloseTime;
}
