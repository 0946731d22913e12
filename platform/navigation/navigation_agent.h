#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"

class NavigationSurface;

// Walks its node along a path on the scene's navigation surface, and keeps it on the surface:
// after any direct move (a flock's steering, a push) an enabled agent is put back onto the
// nearest walkable point at the end of the frame.
class NavigationAgent : public Component {
public:
    COMPONENT_CLONE(NavigationAgent)

    float speed = 3.5f;
    float stoppingDistance = 0;
    // Turn the node to face where it walks.
    bool updateRotation = true;

    // Plans a path to the nearest walkable point of `destination` (its height is ignored).
    // Returns false, and has no path, when no walkable route exists.
    bool setDestination(const Vec3& destination);
    const Vec3& destination() const { return _destination; }
    bool hasPath() const { return _hasPath; }
    // Along the rest of the path; 0 without a path.
    float remainingDistance() const;
    void resetPath();
    const std::vector<Vec2>& path() const { return _path; }

    void tick() override;
    void lateTick() override;
    void onDeactivate() override;

private:
    NavigationSurface* surface() const;
    void keepOnSurface();

    Vec3 _destination{0, 0, 0};
    bool _hasPath = false;
    std::vector<Vec2> _path;  // corners still ahead, the destination last
    size_t _next = 0;
};
