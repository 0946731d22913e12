/*
 * Sinks when a node on the GameCube layer enters its zone, and sets off its puncher. Only
 * activation raises it and turns its collider on again, so it stays down until then.
 */
#include "game/course/punch_button.h"

#include "framework/variables/layer_name.h"
#include "game/course/puncher.h"
#include "platform/animation/tween_service.h"
#include "platform/core/layers.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace {
// These are world heights, not offsets from where the button was placed; a press moves it down by
// 0.19.
constexpr float kRaisedY = 1.1f;
constexpr float kPressedY = 0.91f;
constexpr float kTravelSeconds = 0.2f;
}  // namespace

void PunchButton::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
    scene().service<TweenService>().moveWorldAxis(node(), Axis::Y, kRaisedY, kTravelSeconds);
}

void PunchButton::onZoneEnter(Collider& other) {
    using VelmoEngine::Scripts::Variables::LayerName;
    // Tested before the collider is disabled, so that other objects do not use up the press.
    if (other.node().layer() != Layers::of(scene()).index(LayerName::GameCube)) return;
    // A disabled collider gets no more contacts, so this fires once per activation.
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(false);
    scene().service<TweenService>().moveWorldAxis(node(), Axis::Y, kPressedY, kTravelSeconds);
    if (_puncher) _puncher->PunchToTarget();
}

void PunchButton::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_puncher);
}
