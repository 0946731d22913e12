#include "game/motion/rotate.h"

#include "platform/scene_node.h"

void Rotate::tick() { node().rotate(eulerAngles * speed * deltaTime(), Space::Self); }
