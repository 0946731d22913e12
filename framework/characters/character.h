#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/math/color.h"

class SceneNode;

namespace VelmoEngine::Scripts::Characters {

// A character the player can select and buy. Bought characters are kept by name in the save
// file; one priced 0 is owned from the start.
class Character : public Component {
public:
    COMPONENT_CLONE(Character)

    // Place in menus; the logic does not read it.
    int CharacterSequenceNumber = 0;
    // Upper-cased on creation, so that is the spelling the save file and the selection use.
    std::string CharacterName;
    // Coins needed to buy it; 0 means free.
    int Price = 0;
    // Menu colour; the logic does not read it.
    ColorRGBA CharColor;

    bool IsUnlocked() const;
    // Buys the character. Owning it already costs nothing and reports success.
    bool Unlock();

    void onCreate() override;

    virtual void Disable();
    // Ends the level whatever state the game is in.
    virtual void Die();
    void onZoneEnter(Collider& other) override;
    void onZoneExit(Collider& other) override;
    void onBump(const Collision& collision) override;
    void onBumpEnd(const Collision& collision) override;
    // What derived characters do on contact; the base does nothing.
    virtual void CollisionEnter(SceneNode& collidingObject);
    virtual void CollisionExit(SceneNode& collidingObject);
    virtual void TriggerEnter(SceneNode& other);
    virtual void TriggerExit(SceneNode& other);
};

}  // namespace VelmoEngine::Scripts::Characters
