// Must not compile: the framework is below the game.
#include "game/flock/flock.h"
