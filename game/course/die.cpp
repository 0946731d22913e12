/*
 * Hands the node that holds this component to its scene for destruction.
 */
#include "game/course/die.h"

#include "platform/core/scene.h"

void Die::Destroy() {
    scene().destroy(node());
}
