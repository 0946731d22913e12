// Must not compile: the core is below every other subsystem.
#include "platform/physics/collider.h"
