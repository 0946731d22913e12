/*
 * Filters zone entries by layer, then plays the sound, adds the coin and returns it to its pool.
 * The sound and score managers are each optional, and a missing one skips only its own step.
 */
#include "game/player/dog.h"

#include "framework/managers/sound_manager.h"
#include "framework/pooling/poolable_object.h"
#include "game/level/hud/score_manager.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"
#include "platform/physics/collider.h"

using VelmoEngine::Scripts::Managers::SoundManager;
using VelmoEngine::Scripts::Pooling::PoolableObject;

void Dog::onZoneEnter(Collider& other) {
    SceneNode& coin = other.node();
    if (coin.layer() != Layers::of(scene()).index("Coin")) return;
    if (SoundManager::HasInstance()) {
        SoundManager& sound = *SoundManager::Instance();
        sound.PlaySound(sound.Coin, false, true, 1.0f);
    }
    if (ScoreManager::HasInstance()) ScoreManager::Instance()->AddCoins(1, &node());
    // Looked up after scoring, so a coin without a PoolableObject has already been counted; it is
    // not returned and the error names it.
    auto* pooled = coin.getComponent<PoolableObject>();
    if (!pooled) {
        Log::error("Dog: the coin \"" + coin.name() +
                   "\" has no PoolableObject and cannot go back to a pool");
        return;
    }
    pooled->Destroy();
}
