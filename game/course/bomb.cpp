/*
 * Re-arms a bomb on each activation: its collider goes on, the explosion is hidden, the bomb group
 * is shown, and a new size is drawn and written on the label. SetParts and SetPossibleSizes must
 * come before the activation that is to use them.
 */
#include "game/course/bomb.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text_label.h"

void Bomb::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
    if (_explosion) _explosion->node().setActive(false);
    if (_bombGroup) _bombGroup->setActive(true);

    // With no sizes the bomb is still armed and visible; only the draw and the label update are
    // skipped.
    if (_possibleSizes.empty()) {
        Log::error("Bomb on \"" + node().name() + "\" has no possible sizes; it keeps size " +
                   std::to_string(_size));
        return;
    }
    const int count = static_cast<int>(_possibleSizes.size());
    _size = _possibleSizes[static_cast<size_t>(scene().random().rangeInt(0, count))];
    if (_text) _text->setText(std::to_string(_size));
}

void Bomb::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_text);
    v(_bombGroup);
    v(_explosion);
}

void Bomb::SetParts(TextLabel* text, SceneNode* bombGroup, ParticleEffect* explosion) {
    _text = text;
    _bombGroup = bombGroup;
    _explosion = explosion;
}
