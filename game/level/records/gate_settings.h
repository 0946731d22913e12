#pragma once

// One multiplier gate that a level places across the field: a trigger strip centred at (X, Z)
// in world units, Width long along x. An adding gate makes IterationCount clones of each sheep
// that comes out of it (up to Max sheep, 0 for any number); a removing gate destroys them.
struct GateSettings {
    float X = 0;
    float Z = 0;
    float Width = 4;
    bool Positive = true;
    int IterationCount = 1;
    int Max = 0;
};
