/*
 * Moves the node out and back along local x with two tweens in a row, scaling the spring along x
 * in step. The end of the first move calls PunchBack, which returns to the position and scale
 * saved in onCreate.
 */
#include "game/course/puncher.h"

#include "platform/animation/tween_service.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

void Puncher::onCreate() {
    // SetParts must have run by now; without a spring the saved scale stays 1.
    if (_spring) _springStartScaleX = _spring->localScale().x;
    _startPosX = node().localPosition().x;
}

void Puncher::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
}

void Puncher::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_spring);
}

void Puncher::PunchToTarget() {
    auto& tweens = scene().service<TweenService>();
    if (_spring) tweens.scaleLocalAxis(*_spring, Axis::X, 1.0f, _speed);
    // The target is a fixed local x, not a distance from the start: a _maxLeftPoint of 2 sends the
    // node to x = -2.
    tweens.moveLocalAxis(node(), Axis::X, -_maxLeftPoint, _speed).onComplete([this] { PunchBack(); });
}

void Puncher::PunchBack() {
    auto& tweens = scene().service<TweenService>();
    if (_spring) tweens.scaleLocalAxis(*_spring, Axis::X, _springStartScaleX, _speed);
    tweens.moveLocalAxis(node(), Axis::X, _startPosX, _speed);
}

void Puncher::SetParts(SceneNode* spring, float speed, float maxLeftPoint) {
    _spring = spring;
    _speed = speed;
    _maxLeftPoint = maxLeftPoint;
}
