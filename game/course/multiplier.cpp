/*
 * Acts on sheep as they leave the gate's zone, destroying them or cloning them according to
 * Positive. _agents remembers the sheep an adding gate has served; activation clears it, so the
 * count towards Max starts afresh.
 */
#include "game/course/multiplier.h"

#include <algorithm>

#include "framework/managers/sound_manager.h"
#include "framework/spawner/spawner.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/text_fader.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/physics/collider.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::SoundManager;

void Multiplier::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(Text);
    v(_agents);
}

std::string Multiplier::caption() const {
    // Appended rather than added: gcc 12 warns falsely about `"+" + string` at -O2.
    std::string text = Positive ? "+" : "-";
    text += std::to_string(IterationCount);
    return text;
}

void Multiplier::onActivate() {
    _agents.clear();
    // Zero and negative counts become 1. This must come before the caption is built, so that the
    // label shows the count really used.
    if (IterationCount <= 1) IterationCount = 1;
    if (Text) Text->setText(caption());
    _positiveReady = true;
}

void Multiplier::onZoneExit(Collider& other) {
    // A Max of 0 means no limit. A removing gate never adds to _agents, so a positive Max does not
    // stop it.
    if (Max != 0 && static_cast<int>(_agents.size()) >= Max) return;
    SceneNode& sheep = other.node();
    if (!sheep.compareTag("Sheep")) return;
    if (std::find(_agents.begin(), _agents.end(), &sheep) != _agents.end()) return;
    FlockAgent* agent = sheep.getComponent<FlockAgent>();
    if (!agent || !agent->Flock) return;
    SoundManager* sound = SoundManager::Instance();

    if (!Positive) {
        if (sound) sound->PlaySound(sound->MultiplySubtract, false, true, 1);
        agent->Flock->DestroyAgent(*agent);
        return;
    }
    // Without this, a clone leaving the zone would be cloned in its turn.
    if (agent->IsClone) return;
    // Recorded before the cloning, so the sheep counts as served even if no clone can be made.
    _agents.push_back(&sheep);

    const Vec3 at = sheep.worldPosition();
    LevelManager* levels = LevelManager::Instance();
    if (levels && levels->MultiplierTextSpawner) {
        if (SceneNode* popup = levels->MultiplierTextSpawner->Spawn(Vec3(at.x, 2, at.z))) {
            if (auto* fader = popup->getComponent<TextFader>())
                fader->SetText(Text ? Text->text() : caption());
        }
    }
    if (sound) sound->PlaySound(sound->MultiplyAdd, false, true, 1);
    for (int k = 1; k <= IterationCount; ++k) {
        FlockAgent* clone = agent->Flock->CloneAgent(*agent);
        if (!clone) continue;
        const Vec3 p = clone->node().worldPosition();
        // Clones step towards the centre line x = 0; a sheep on it steps towards negative x.
        const float step = 0.5f * static_cast<float>(k);
        // The step grows with k so that the clones do not land on one spot: from x = -2, the first
        // three go to -1.5, -1 and -0.5. A large k can carry one across the centre.
        const float x = p.x < 0 ? p.x + step : p.x - step;
        clone->node().setWorldPosition(Vec3(x, 0, p.z + 1));
    }
}
