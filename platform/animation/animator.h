#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

enum class AnimatorParameterKind { Bool, Trigger };

// One write to a parameter: setBool, setTrigger (value true) or resetTrigger (value false).
struct AnimatorWrite {
    std::string name;
    bool value = false;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    friend bool operator==(const AnimatorWrite& a, const AnimatorWrite& b) {
        return a.name == b.name && a.value == b.value && a.kind == b.kind;
    }
};

// An animation controller as data: bool and trigger parameters that the game writes and the
// renderer turns into poses. A parameter comes into being on its first write with the kind of
// that write; using it afterwards as the other kind is an error (logged, nothing changed).
// Reading a bool that was never written gives false.
//
// A trigger stays set until the renderer consumes it or the game resets it.
//
// currentPose() names what the model should show, derived from the writes only:
//   - the bool most recently set true that is still true, if it was set after the last trigger;
//   - otherwise the last trigger fired (consumed or not);
//   - otherwise "Idle".
// So "Run" true shows "Run", and turning it off goes back to the last trigger ("GetUp") or
// "Idle"; firing "Win" shows "Win" whatever bools are still on.
class Animator : public Component {
public:
    Animator() = default;
    // A clone takes the bool values (authored defaults) and whether it keeps a history, but no
    // trigger and no history.
    Animator(const Animator& other);
    COMPONENT_CLONE(Animator)

    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    // For the renderer: true once per firing, and clears the trigger.
    bool consumeTrigger(std::string_view name);

    const std::string& currentPose() const { return _pose; }

    // The most recent writes, oldest first (at most kHistoryLimit), once a test asks for them:
    // kept by every pooled agent of a long session, they would hold memory for nothing.
    std::vector<AnimatorWrite> history() const { return {_history.begin(), _history.end()}; }
    void setKeepHistory(bool keep) { _keepHistory = keep; }
    // Every write since creation, also those that fell out of the history.
    uint64_t writeCount() const { return _writeCount; }
    void clearHistory() { _history.clear(); }

    static constexpr size_t kHistoryLimit = 256;

private:
    struct Parameter {
        std::string name;
        AnimatorParameterKind kind;
        bool value;
    };

    Parameter* find(std::string_view name);
    const Parameter* find(std::string_view name) const;
    // The parameter of that name and kind, made when missing; nullptr (logged) on a kind clash.
    Parameter* parameter(std::string_view name, AnimatorParameterKind kind);
    void record(std::string_view name, bool value, AnimatorParameterKind kind);
    void refreshPose();

    // First, beside the component's own fields: a caller that remembers it can tell without
    // reading further that nothing changed.
    uint64_t _writeCount = 0;
    bool _keepHistory = false;
    std::vector<Parameter> _parameters;
    std::vector<std::string> _boolsOnSinceTrigger;  // in the order they were turned on
    std::string _lastTrigger;
    std::string _pose = "Idle";
    std::deque<AnimatorWrite> _history;
};
