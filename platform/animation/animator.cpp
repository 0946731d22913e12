/*
 * Holds named bool and trigger parameters and derives from them the name of the pose to show.
 * Writes go through parameter(), which finds or creates the entry, then record(), which counts and
 * optionally logs them; setBool and setTrigger finally refresh the pose. The order in which bools
 * were turned on since the last trigger decides the pose, so that list must change together with
 * the values.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "platform/core/log.h"

namespace {
const char* kindName(AnimatorParameterKind kind) {
    return kind == AnimatorParameterKind::Bool ? "bool" : "trigger";
}
}  // namespace

Animator::Animator(const Animator& other) : Component(other), _keepHistory(other._keepHistory) {
    for (const Parameter& p : other._parameters)
        if (p.kind == AnimatorParameterKind::Bool) _parameters.push_back(p);
    // Without the trigger every bool that is on counts; those turned on last keep their order.
    const auto& recent = other._boolsOnSinceTrigger;
    // If "Happy" came on before the last trigger and "Run" after it, the copy's list is Happy, Run
    // and its pose is "Run".
    for (const Parameter& p : _parameters)
        if (p.value && std::find(recent.begin(), recent.end(), p.name) == recent.end())
            _boolsOnSinceTrigger.push_back(p.name);
    _boolsOnSinceTrigger.insert(_boolsOnSinceTrigger.end(), recent.begin(), recent.end());
    refreshPose();
}

Animator::Parameter* Animator::find(std::string_view name) {
    for (Parameter& p : _parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::find(std::string_view name) const {
    for (const Parameter& p : _parameters)
        if (p.name == name) return &p;
    return nullptr;
}

Animator::Parameter* Animator::parameter(std::string_view name, AnimatorParameterKind kind) {
    Parameter* p = find(name);
    if (!p) {
        // The first write fixes a parameter's kind; a later write of the other kind is logged and
        // ignored.
        _parameters.push_back(Parameter{std::string(name), kind, false});
        return &_parameters.back();
    }
    if (p->kind == kind) return p;
    Log::error("Animator parameter \"" + std::string(name) + "\" is a " + kindName(p->kind) + ", not a " +
               kindName(kind));
    return nullptr;
}

bool Animator::getBool(std::string_view name) const {
    const Parameter* p = find(name);
    // Reading an unknown name gives false without creating it, so a later write may still choose
    // the kind.
    if (!p) return false;
    if (p->kind != AnimatorParameterKind::Bool) {
        Log::error("Animator parameter \"" + std::string(name) + "\" is a trigger, not a bool");
        return false;
    }
    return p->value;
}

void Animator::setBool(std::string_view name, bool value) {
    Parameter* p = parameter(name, AnimatorParameterKind::Bool);
    if (!p) return;
    p->value = value;
    // Writes that change nothing are counted too, which is why PlayerAnimationController::Run
    // compares first.
    record(name, value, AnimatorParameterKind::Bool);
    auto& on = _boolsOnSinceTrigger;
    // Removing the name first keeps it in the list once and moves a bool that is set again to the
    // newest place.
    on.erase(std::remove(on.begin(), on.end(), name), on.end());
    if (value) on.emplace_back(name);
    refreshPose();
}

void Animator::setTrigger(std::string_view name) {
    Parameter* p = parameter(name, AnimatorParameterKind::Trigger);
    if (!p) return;
    p->value = true;
    record(name, true, AnimatorParameterKind::Trigger);
    _lastTrigger = name;
    // Bools keep their values but stop deciding the pose. With "Run" on, trigger "Win" shows
    // "Win"; turning "Happy" on shows "Happy", and turning it off shows "Win" again.
    _boolsOnSinceTrigger.clear();
    refreshPose();
}

void Animator::resetTrigger(std::string_view name) {
    Parameter* p = parameter(name, AnimatorParameterKind::Trigger);
    if (!p) return;
    // Only the waiting flag is cleared; _lastTrigger stays, and the pose with it.
    p->value = false;
    record(name, false, AnimatorParameterKind::Trigger);
}

bool Animator::isTriggerSet(std::string_view name) const {
    const Parameter* p = find(name);
    return p && p->kind == AnimatorParameterKind::Trigger && p->value;
}

bool Animator::consumeTrigger(std::string_view name) {
    Parameter* p = find(name);
    if (!p || p->kind != AnimatorParameterKind::Trigger || !p->value) return false;
    // Each set trigger is consumed once. This is a reader's step, so it is neither counted nor
    // recorded.
    p->value = false;
    return true;
}

void Animator::record(std::string_view name, bool value, AnimatorParameterKind kind) {
    ++_writeCount;
    if (!_keepHistory) return;
    // The oldest write makes room at the limit, while _writeCount goes on counting.
    if (_history.size() == kHistoryLimit) _history.pop_front();
    _history.push_back(AnimatorWrite{std::string(name), value, kind});
}

void Animator::refreshPose() {
    // The newest bool still on wins, then the last trigger, then "Idle".
    if (!_boolsOnSinceTrigger.empty()) {
        _pose = _boolsOnSinceTrigger.back();
        return;
    }
    _pose = _lastTrigger.empty() ? "Idle" : _lastTrigger;
}
