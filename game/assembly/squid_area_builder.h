#pragma once

class Scene;
struct Field;
struct FieldAssets;

// The squid finish area under the row of pens: three trapdoor rows side by side over a pit, and
// the money pool in the pit, whose first child is its coin spray. The rows and the pool carry no
// collider, so the area changes nothing in play until a squid finish moves it: the left and right
// rows swing down on their outer edges, the middle one drops, the pool rises to the rim.
class SquidAreaBuilder {
public:
    // World height the pool is raised to by the squid finish.
    static constexpr float kPoolRaisedY = 13.0f;

    // Needs the level manager of `field` and the field's geometry.
    static void build(Scene& scene, FieldAssets& assets, Field& field);

    // Where the area starts in z: the ground is drawn up to here, the pit beyond it.
    static float nearEdgeZ(const Field& field);
};
