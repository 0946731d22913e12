#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Player;
class ScoreManager;
class TextLabel;
namespace VelmoEngine::Scripts::Characters {
class Character;
}
namespace VelmoEngine::Scripts::Managers {
class CharacterManager;
}

// The menu's character control. It offers the character after the selected one: pressed, it
// buys that character with saved coins when it is still locked, then selects it. The selected
// character shows on the player: the human character as the shepherd look, any other as the dog.
class CharacterShop : public Component {
public:
    COMPONENT_CLONE(CharacterShop)

    void SetParts(VelmoEngine::Scripts::Managers::CharacterManager* characters,
                  VelmoEngine::Scripts::Characters::Character* human, Player* player, TextLabel* caption,
                  ScoreManager* score);

    void onActivate() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Bound to the control. False when the offered character is locked and the coins do not
    // reach its price: then nothing is bought, charged or selected.
    bool Press();
    // The character after the selected one, in the manager's order; the first after the last.
    VelmoEngine::Scripts::Characters::Character* Offered() const;
    // "BUY <name> <price>" while the offered character is locked, else "PLAY AS <name>".
    std::string Caption() const;

private:
    // Puts the selected character on the player and the offer on the control.
    void Refresh();

    Ref<VelmoEngine::Scripts::Managers::CharacterManager> _characters;
    Ref<VelmoEngine::Scripts::Characters::Character> _human;
    Ref<Player> _player;
    Ref<TextLabel> _caption;
    Ref<ScoreManager> _score;
};
