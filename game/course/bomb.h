#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class ParticleEffect;
class TextLabel;

// A bomb of a course piece: each activation draws the size it shows and re-arms it.
// It carries no damage logic; what touching it does is up to the other side.
class Bomb : public Component {
public:
    COMPONENT_CLONE(Bomb)

    void onActivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring of the authored parts by the scene builder; each may be empty.
    void SetParts(TextLabel* text, SceneNode* bombGroup, ParticleEffect* explosion);
    void SetPossibleSizes(std::vector<int> sizes) { _possibleSizes = std::move(sizes); }
    int Size() const { return _size; }

private:
    std::vector<int> _possibleSizes{1, 2, 3};
    int _size = 0;
    Ref<TextLabel> _text;
    Ref<SceneNode> _bombGroup;
    Ref<ParticleEffect> _explosion;
};
