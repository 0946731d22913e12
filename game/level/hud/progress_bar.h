#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class TextLabel;
class UiImage;

// The level's progress bar on the play panel with the level number. It fills as sheep are
// counted through SetCurrentCount, a control entry point for scene events.
class ProgressBar : public Component {
public:
    COMPONENT_CLONE(ProgressBar)

    float TotolSheepCount = 0;
    float CurrentCount = 0;

    void onActivate() override;
    void tick() override;
    void onDeactivate() override;
    void SetLevel(int level);
    void SetCurrentCount();
    void Refresh();
    void visitReferences(ReferenceVisitor& v) override;

    void SetParts(SceneNode* player, UiImage* progressImage, TextLabel* levelText);

private:
    Ref<SceneNode> _player;
    Ref<UiImage> _progressImage;
    Ref<TextLabel> _levelText;
    int _currentLevel = 0;
};
