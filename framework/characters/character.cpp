/*
 * Turns physics contacts into overridable hooks, and handles the purchase and death of a
 * character. The contact callbacks pass on just the other node, so derived classes need not deal
 * with colliders. Purchases go through DataManager, which holds the coins and answers for
 * ownership by CharacterName, and death goes through GameManager; either may be absent.
 */
#include "framework/characters/character.h"

#include "platform/physics/collider.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "framework/variables/game_state_name.h"
#include "platform/core/scene_node.h"

namespace VelmoEngine::Scripts::Characters {

void Character::onZoneEnter(Collider& other) {
    TriggerEnter(other.node());
}
void Character::onZoneExit(Collider& other) {
    TriggerExit(other.node());
}
void Character::onBump(const Collision& collision) {
    CollisionEnter(collision.otherNode());
}
void Character::onBumpEnd(const Collision& collision) {
    CollisionExit(collision.otherNode());
}

using Managers::DataManager;
using Managers::GameManager;

bool Character::IsUnlocked() const {
    if (Price == 0) return true;
    // Without a DataManager a priced character counts as locked.
    const DataManager* data = DataManager::Instance();
    return data && data->CheckPlayer(CharacterName);
}

bool Character::Unlock() {
    // An owned character returns here before the coins are touched. Otherwise 50 coins at price 30
    // leave 20, while 29 coins fail and stay 29.
    if (IsUnlocked()) return true;
    DataManager* data = DataManager::Instance();
    if (!data || data->Coins < Price) return false;
    data->Coins -= Price;
    data->UnlockPlayer(CharacterName, true);
    return true;
}

// A name assigned after this has run keeps its case, and the lookups then use it as spelled.
void Character::onCreate() {
    // ASCII letters only, whatever the process locale: other bytes (UTF-8 sequences) are kept.
    for (char& c : CharacterName)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void Character::Disable() {
    node().setActive(false);
}

void Character::Die() {
    Disable();
    if (GameManager* manager = GameManager::Instance())
        manager->SwitchState(Variables::GameStateName::GameOver);
}

void Character::CollisionEnter(SceneNode& /*collidingObject*/) {}
void Character::CollisionExit(SceneNode& /*collidingObject*/) {}
void Character::TriggerEnter(SceneNode& /*other*/) {}
void Character::TriggerExit(SceneNode& /*other*/) {}

}  // namespace VelmoEngine::Scripts::Characters
