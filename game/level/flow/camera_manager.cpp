/*
 * Picks the active view by priority alone. Each public switch ends in SwitchToCamera, which puts
 * the six held views on the idle value of 10 and then lifts the requested one to 15. The lose view
 * is also given its targets first, and the finish view depends on the level manager's mode. A null
 * view is allowed: nothing is raised, and the remaining views stay level at 10.
 */
#include "game/level/flow/camera_manager.h"

#include "game/level/flow/level_manager.h"
#include "platform/core/reference_visitor.h"
#include "platform/render/virtual_camera.h"

void CameraManager::SwitchToLoadoutView() {
    SwitchToCamera(_loadoutView);
}

void CameraManager::SwitchToGameView() {
    SwitchToCamera(_generalView);
}

void CameraManager::SwitchToFinishView() {
    // The mode is read at each call, so it may change between levels without the views being wired
    // again.
    SwitchToCamera(IsSquidGame() ? _squidView : _finishView);
}

void CameraManager::SwitchToLoseView(SceneNode* transform) {
    if (_loseView) {
        _loseView->follow = transform;
        _loseView->lookAt = transform;
    }
    SwitchToCamera(_loseView);
}

void CameraManager::SwitchToSquidCloseView() {
    SwitchToCamera(_squidCloseView);
}

void CameraManager::SwitchToCamera(VirtualCamera* camera) {
    // A view the scene did not author is skipped; the others still drop back.
    for (VirtualCamera* view :
         {_loadoutView, _generalView, _finishView, _loseView, _squidView, _squidCloseView})
        if (view) view->priority = kIdlePriority;
    // This must follow the loop, which lowers the requested view too; the other way round it would
    // end at 10 like the rest.
    if (camera) camera->priority = kChosenPriority;
}

void CameraManager::visitReferences(ReferenceVisitor& visitor) {
    Singleton::visitReferences(visitor);
    visitor(_loadoutView);
    visitor(_generalView);
    visitor(_finishView);
    visitor(_loseView);
    visitor(_squidView);
    visitor(_squidCloseView);
}

bool CameraManager::IsSquidGame() {
    return LevelManager::HasInstance() && LevelManager::Instance()->SquidGame;
}

void CameraManager::SetLoadoutView(VirtualCamera* view) {
    _loadoutView = view;
}

void CameraManager::SetGeneralView(VirtualCamera* view) {
    _generalView = view;
}

void CameraManager::SetFinishView(VirtualCamera* view) {
    _finishView = view;
}

void CameraManager::SetLoseView(VirtualCamera* view) {
    _loseView = view;
}

void CameraManager::SetSquidView(VirtualCamera* view) {
    _squidView = view;
}

void CameraManager::SetSquidCloseView(VirtualCamera* view) {
    _squidCloseView = view;
}
