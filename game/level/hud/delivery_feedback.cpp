#include "game/level/hud/delivery_feedback.h"

#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/progress_bar.h"
#include "platform/animation/tween_service.h"
#include "platform/core/clock.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/input/haptics_service.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text_label.h"

void DeliveryFeedback::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_bar);
    for (PenParts& p : _pens) {
        v(p.pen);
        v(p.burst);
    }
}

void DeliveryFeedback::AddPen(Finish* pen, ParticleEffect* burst) {
    _pens.push_back(PenParts{pen, burst, 0});
}

void DeliveryFeedback::OnSheepCounted(Finish& pen) {
    const LevelManager* levels = LevelManager::Instance();
    const bool decided = levels && levels->IsFinished();
    // In the video mode the pens want 30 or 50 sheep more than the flocks bring, the bar's own
    // total: its completion test would win the level long before the pens are full.
    CountOnBar(decided || (levels && levels->CpiVideo));
    Pop(pen);
    for (PenParts& p : _pens)
        if (p.pen == &pen) Burst(p);
    // The delivery that completes the level is felt as the win's long pulse: a tap sent after it
    // would cut it short, since a device plays only the latest pulse.
    if (!decided) scene().service<HapticsService>().pulse(HapticPulse::Tap);
}

void DeliveryFeedback::CountOnBar(bool countOnly) {
    if (!_bar) return;
    // Once the pens have decided the level's end (the squid finish keeps the game in play for a
    // while after that), the bar only shows the count: its own completion test would switch to
    // "Win" in the middle of the finish.
    if (countOnly) {
        _bar->CurrentCount += 1;
        return;
    }
    _bar->SetCurrentCount();
}

void DeliveryFeedback::Pop(Finish& pen) {
    if (!pen.DeliveryText) return;
    SceneNode& count = pen.DeliveryText->node();
    TweenService& tweens = scene().service<TweenService>();
    // A pop still running starts again from rest, so quick deliveries never grow the count.
    tweens.killTweensOf(count);
    count.setLocalScale(Vec3(1, 1, 1));
    tweens.scaleLocal(count, kPopScale, kPopUp).onComplete([&tweens, &count] {
        tweens.scaleLocal(count, 1.0f, kPopDown);
    });
}

void DeliveryFeedback::Burst(PenParts& parts) {
    if (!parts.burst) return;
    parts.burst->startColor = parts.pen->FlockAgentColor;
    parts.burst->duration = kBurstSeconds;
    parts.burst->playFrom = clock().time;
    parts.burst->node().setActive(true);
    parts.burstEnds = clock().time + kBurstSeconds;
}

void DeliveryFeedback::tick() {
    for (PenParts& p : _pens)
        if (p.burst && p.burst->node().activeSelf() && clock().time >= p.burstEnds)
            p.burst->node().setActive(false);
}

void DeliveryFeedback::SetProgressBar(ProgressBar* bar) {
    _bar = bar;
}
