// Must not compile: the game's pieces are below the assembly that builds the field from them.
#include "game/assembly/field.h"
