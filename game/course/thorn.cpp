#include "game/course/thorn.h"

#include "platform/collider.h"

void Thorn::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
}
