#pragma once
#include "platform/core/component.h"
#include "platform/core/scene_service.h"
#include "platform/navigation/walk_grid.h"

class Scene;

// The walkable surface of a scene, as a walk grid rasterised from the live box colliders on the
// layer "WalkableGround" (the ground and the bridges), less every live solid collider without a
// body that is not ground (fences and other obstacles), grown by the agent radius.
class NavigationSurface : public Component {
public:
    COMPONENT_CLONE(NavigationSurface)

    float agentRadius = 0.5f;
    float cellSize = WalkGrid::kDefaultCellSize;

    // Reads the scene's colliders now; call after the level is laid out.
    void rebuild();
    WalkGrid& grid() { return _grid; }
    const WalkGrid& grid() const { return _grid; }

    void onActivate() override;
    void onDeactivate() override;

private:
    WalkGrid _grid;
};

// Which surface the navigation agents of a scene walk on: the live one activated last.
class Navigation : public SceneService {
public:
    explicit Navigation(Scene&) {}
    NavigationSurface* surface() const { return _surface; }
    void setSurface(NavigationSurface* surface) { _surface = surface; }

private:
    NavigationSurface* _surface = nullptr;
};
