#pragma once
#include <vector>

#include "game/level/records/finish_placement.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"

class Progress;
class TextLabel;
class UiImage;
struct Material;

// A pen of one colour: it needs a number of sheep in a level and counts those delivered.
class Finish : public Component {
public:
    COMPONENT_CLONE(Finish)

    ColorRGBA FlockAgentColor;
    int MinRequiredAgent = 0;
    // Never exceeds MinRequiredAgent.
    int CurrentAgent = 0;
    Ref<UiImage> FillImage;
    Ref<TextLabel> DeliveryText;
    Ref<SceneNode> StackPoint;

    void SetColor(const ColorRGBA& color, const Material* material);
    void SetPlacement(::FinishPlacement placement);
    void IncreaseSheepScale();
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder.
    void SetParts(SceneNode* plane, SceneNode* sheep, Progress* progress, std::vector<SceneNode*> grounds);
    Progress* ProgressZone() const { return _progress; }
    SceneNode* Plane() const { return _plane; }

private:
    Ref<SceneNode> _plane;
    Ref<SceneNode> _sheep;  // its parent is the figure's scale node
    Ref<Progress> _progress;
    std::vector<Ref<SceneNode>> _grounds;
};
