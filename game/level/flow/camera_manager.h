#pragma once
#include <functional>

#include "framework/tools/singleton.h"
#include "platform/core/ref.h"

class SceneNode;
class VirtualCamera;

// Chooses the view for each moment of the game by raising one of six authored virtual cameras
// above the others; the camera rig does the rest, including the blend, on its next update.
// No view is chosen at start-up: the authored priorities decide until the first switch.
class CameraManager : public VelmoEngine::Scripts::Tools::Singleton<CameraManager> {
public:
    COMPONENT_CLONE(CameraManager)

    static constexpr int kIdlePriority = 10;
    static constexpr int kChosenPriority = 15;

    // Answers the level manager's `SquidGame` flag; empty, the game is not in the squid mode.
    // The level manager sets it in its onCreate. It is static and outlives scenes, so it should
    // hold a lambda without captures that looks the level manager up on every call.
    static inline std::function<bool()> SquidGameQuery;

    void SwitchToLoadoutView();
    void SwitchToGameView();
    // The squid mode's finish view when the level manager's SquidGame is set.
    void SwitchToFinishView();
    // Both the follow and the look-at target of the lose view become `transform`; they stay
    // until the next call.
    void SwitchToLoseView(SceneNode* transform);
    void SwitchToSquidCloseView();

    // Wiring of the authored views by the scene builder.
    void SetLoadoutView(VirtualCamera* view);
    void SetGeneralView(VirtualCamera* view);
    void SetFinishView(VirtualCamera* view);
    void SetLoseView(VirtualCamera* view);
    void SetSquidView(VirtualCamera* view);
    void SetSquidCloseView(VirtualCamera* view);

    void visitReferences(ReferenceVisitor& visitor) override;

private:
    static bool IsSquidGame() { return SquidGameQuery && SquidGameQuery(); }
    void SwitchToCamera(VirtualCamera* camera);

    Ref<VirtualCamera> _loadoutView;
    Ref<VirtualCamera> _generalView;
    Ref<VirtualCamera> _finishView;
    Ref<VirtualCamera> _loseView;
    Ref<VirtualCamera> _squidView;
    Ref<VirtualCamera> _squidCloseView;
};
