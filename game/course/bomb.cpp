#include "game/course/bomb.h"

#include <string>

#include "platform/collider.h"
#include "platform/log.h"
#include "platform/particle_effect.h"
#include "platform/reference_visitor.h"
#include "platform/scene.h"
#include "platform/text_label.h"

void Bomb::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
    if (_explosion) _explosion->node().setActive(false);
    if (_bombGroup) _bombGroup->setActive(true);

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
