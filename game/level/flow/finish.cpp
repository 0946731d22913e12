/*
 * Holds one pen's colour, counts and place on the field. SetParts supplies the nodes that SetColor
 * tints, and SetPlacement starts the pen afresh for a level. The level manager raises the two
 * counts between placements, so a pen has to be placed before its sheep are formed. Parts that
 * were not wired are skipped.
 */
#include "game/level/flow/finish.h"

#include "framework/managers/game_manager.h"
#include "game/level/flow/progress.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using VelmoEngine::Scripts::Managers::GameManager;

void Finish::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(FillImage);
    v(DeliveryText);
    v(StackPoint);
    v(_plane);
    v(_sheep);
    v(_progress);
    v(_grounds);
}

void Finish::SetParts(SceneNode* plane, SceneNode* sheep, Progress* progress,
                      std::vector<SceneNode*> grounds) {
    _plane = plane;
    _sheep = sheep;
    _progress = progress;
    _grounds.assign(grounds.begin(), grounds.end());
}

void Finish::SetColor(const ColorRGBA& color, const Material* material) {
    if (_progress) _progress->FlockAgentColor = color;
    FlockAgentColor = color;
    if (_plane) {
        // The renderer's own material: other users of the shared one keep their colour.
        if (auto* r = _plane->getComponent<Renderer>()) r->instanceMaterial(0)->color = color;
    }
    if (_sheep) {
        if (auto* r = _sheep->getComponent<Renderer>()) r->setSharedMaterial(material, 0);
    }
    GameManager* gm = GameManager::Instance();
    // The grounds are tinted only when the game manager asks for it; the zone, floor and figure
    // are coloured by now in either case.
    if (!gm || !gm->ColorGrounds) return;
    for (SceneNode* ground : _grounds) {
        if (auto* r = ground ? ground->getComponent<Renderer>() : nullptr)
            r->instanceMaterial(1)->color = color;
    }
}

void Finish::SetPlacement(::FinishPlacement placement) {
    node().setActive(true);
    // Both counts restart together: a requirement kept from the last level would be added to by
    // the new flocks, and the pen could not fill.
    MinRequiredAgent = 0;
    CurrentAgent = 0;
    if (FillImage) FillImage->setFillAmount(0);
    if (_sheep && _sheep->parent()) _sheep->parent()->setLocalScale(Vec3(1, 1, 1));
    const auto position = finishPlacementPosition(placement, FieldGeometry::of(scene()));
    // A placement without a position leaves the pen where it stood, though already active and with
    // its counts cleared.
    if (!position) return;
    node().setLocalPosition(*position);
    node().setWorldRotation(identityQuat());
}

void Finish::IncreaseSheepScale() {
    if (!_sheep || !_sheep->parent()) return;
    SceneNode* scaleNode = _sheep->parent();
    // Growth adds up evenly: 20 calls take the figure from 1 to 1.3, until SetPlacement returns it
    // to 1.
    scaleNode->setLocalScale(scaleNode->localScale() + Vec3(0.015f, 0.015f, 0.015f));
}
