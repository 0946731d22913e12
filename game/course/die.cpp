#include "game/course/die.h"

#include "platform/scene.h"

void Die::Destroy() {
    scene().destroy(node());
}
