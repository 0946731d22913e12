#pragma once
#include <vector>

#include "game/level/records/finish_placement.h"
#include "platform/core/component.h"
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
    UiImage* FillImage = nullptr;
    TextLabel* DeliveryText = nullptr;
    SceneNode* StackPoint = nullptr;

    void SetColor(const ColorRGBA& color, const Material* material);
    void SetPlacement(::FinishPlacement placement);
    void IncreaseSheepScale();
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder.
    void SetParts(SceneNode* plane, SceneNode* sheep, Progress* progress, std::vector<SceneNode*> grounds);
    Progress* ProgressZone() const { return _progress; }

private:
    SceneNode* _plane = nullptr;
    SceneNode* _sheep = nullptr;  // its parent is the figure's scale node
    Progress* _progress = nullptr;
    std::vector<SceneNode*> _grounds;
};
