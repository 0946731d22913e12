#pragma once
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Finish;
class ParticleEffect;
class ProgressBar;

// What the player sees and feels when a pen counts a sheep: the progress bar takes one step,
// the pen's count pops and a burst in the pen's colour rises from it, and the device taps.
// The level manager calls OnSheepCounted. It lives on a node that stays active, so that the
// last delivery's burst plays out over the win.
class DeliveryFeedback : public Component {
public:
    COMPONENT_CLONE(DeliveryFeedback)

    static constexpr float kPopScale = 1.6f;
    static constexpr float kPopUp = 0.12f;
    static constexpr float kPopDown = 0.18f;
    static constexpr float kBurstSeconds = 0.8f;

    void OnSheepCounted(Finish& pen);

    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Wiring by the scene builder: the bar, and one burst effect (on an inactive node) per pen.
    void SetProgressBar(ProgressBar* bar);
    void AddPen(Finish* pen, ParticleEffect* burst);

private:
    struct PenParts {
        Ref<Finish> pen;
        Ref<ParticleEffect> burst;
        double burstEnds = 0;
    };
    // `countOnly`: the bar shows the delivery and leaves the level's end to the pens.
    void CountOnBar(bool countOnly);
    void Pop(Finish& pen);
    void Burst(PenParts& parts);

    Ref<ProgressBar> _bar;
    std::vector<PenParts> _pens;
};
