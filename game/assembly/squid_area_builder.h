#pragma once

class Scene;
class SceneNode;
struct Field;
struct FieldAssets;

// The squid finish area under the row of pens: three trapdoor rows side by side over a pit, and
// the money pool in the pit, whose first child is its coin spray. It shows only in squid levels
// (the level manager shows it), and the rows carry no collider, so the area changes nothing in
// play until a squid finish moves it: the left and right rows swing down on their outer edges,
// the middle one drops, the pool rises to near the rim. The pit's floor, walls and pool stop
// what falls on the squid fall layer, which meets nothing else: the sheep handed to physics drop
// through the pens and the ground and end lying in the money.
class SquidAreaBuilder {
public:
    // World height the pool is raised to by the squid finish.
    static constexpr float kPoolRaisedY = 13.0f;

    // Needs the level manager of `field` and the field's geometry. Returns the area's root.
    static SceneNode& build(Scene& scene, FieldAssets& assets, Field& field);

    // A volume under `body` (a node with the physics body that a squid finish hands to physics)
    // that lands it on the pit's floor or pool; off until the finish turns it on.
    static void addFallVolume(Scene& scene, SceneNode& body, float radius);

    // Where the area starts in z: the ground is drawn up to here, the pit beyond it.
    static float nearEdgeZ(const Field& field);
};
