/*
 * Scales each turn by the frame time, so the spin rate does not depend on the frame rate.
 */
#include "game/motion/rotate.h"

#include "platform/core/scene_node.h"

void Rotate::tick() {
    node().rotate(eulerAngles * speed * deltaTime(), Space::Self);
}
