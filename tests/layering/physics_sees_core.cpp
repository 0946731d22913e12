// Compiles: the physics library links the core.
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
