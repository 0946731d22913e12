#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class TextLabel;

// A gate across the field: an adding gate clones each sheep that comes out of it (not clones,
// each sheep once, up to Max sheep); a removing gate destroys every sheep that comes out.
class Multiplier : public Component {
public:
    COMPONENT_CLONE(Multiplier)

    bool Positive = true;
    int Max = 0;
    int IterationCount = 1;
    Ref<TextLabel> Text;
    bool _positiveReady = false;

    void onActivate() override;
    void onZoneExit(Collider& other) override;
    void visitReferences(ReferenceVisitor& v) override;

private:
    // What the caption reads: "+" or "-" followed by IterationCount. A gate without a label
    // still shows it on its popups.
    std::string caption() const;

    std::vector<Ref<SceneNode>> _agents;
};
