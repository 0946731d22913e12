#pragma once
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
    // The level manager's `SquidGame` flag; without a level manager the game is not in the squid
    // mode.
    static bool IsSquidGame();
    void SwitchToCamera(VirtualCamera* camera);

    Ref<VirtualCamera> _loadoutView;
    Ref<VirtualCamera> _generalView;
    Ref<VirtualCamera> _finishView;
    Ref<VirtualCamera> _loseView;
    Ref<VirtualCamera> _squidView;
    Ref<VirtualCamera> _squidCloseView;
};
