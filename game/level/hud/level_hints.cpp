/*
 * Runs two hints that end separately, the hand at the first joystick movement and the text at the
 * first score. Activation sets both up again, and each tick hides a hint or moves the hand along.
 * The nodes' active state is the only record that a hint is done, so a hidden one stays hidden
 * until the next activation.
 */
#include "game/level/hud/level_hints.h"

#include <cmath>

#include "framework/managers/data_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/player/dynamic_joystick.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DataManager;

void LevelHints::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_hand);
    v(_pushHint);
    v(_joystick);
}

void LevelHints::SetParts(RectTransform* hand, TextLabel* pushHint, DynamicJoystick* joystick) {
    _hand = hand;
    _pushHint = pushHint;
    _joystick = joystick;
    // Home is read before any sweep moves the hand; read in mid-sweep, it would shift the centre
    // of all later ones.
    if (_hand) _handHome = _hand->anchoredPosition();
    if (_pushHint) _pushHint->setText(kPushHint);
}

bool LevelHints::DragHintShown() const {
    return _hand && _hand->node().activeInHierarchy();
}

bool LevelHints::PushHintShown() const {
    return _pushHint && _pushHint->node().activeInHierarchy();
}

void LevelHints::onActivate() {
    const DataManager* data = DataManager::Instance();
    const bool firstLevel = data && data->Level == 1;
    _sweepTime = 0;
    if (_hand) {
        _hand->setAnchoredPosition(_handHome);
        _hand->node().setActive(firstLevel);
    }
    if (_pushHint) _pushHint->node().setActive(firstLevel);
}

void LevelHints::tick() {
    if (DragHintShown()) {
        if (_joystick && _joystick->MoveVector() != Vec3(0, 0, 0))
            _hand->node().setActive(false);
        else
            Sweep();
    }
    const LevelManager* levels = LevelManager::Instance();
    if (PushHintShown() && levels && levels->CurrentScore() > 0) _pushHint->node().setActive(false);
}

void LevelHints::Sweep() {
    _sweepTime += deltaTime();
    // A triangle wave from the left end of the sweep to the right end and back.
    const float phase = std::fmod(_sweepTime / kSweepSeconds, 1.0f);
    // Phase 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again, so the hand travels 160
    // units to either side of home.
    const float across = phase < 0.5f ? phase * 4.0f - 1.0f : 3.0f - phase * 4.0f;
    _hand->setAnchoredPosition(_handHome + Vec2(across * kSweepWidth * 0.5f, 0));
}
