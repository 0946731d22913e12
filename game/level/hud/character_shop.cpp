/*
 * Works out the character on offer from the stored selection each time it is needed, so the
 * caption and the press follow the same rule. A press unlocks, selects, updates the coin text and
 * refreshes, in that order; activation runs the same refresh. Without any characters there is no
 * offer, the caption is empty and a press fails.
 */
#include "game/level/hud/character_shop.h"

#include "framework/characters/character.h"
#include "framework/managers/character_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/player/player.h"
#include "platform/core/reference_visitor.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Characters::Character;

void CharacterShop::onActivate() {
    Refresh();
}

void CharacterShop::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_characters);
    v(_human);
    v(_player);
    v(_caption);
    v(_score);
}

Character* CharacterShop::Offered() const {
    if (!_characters || _characters->Characters.empty()) return nullptr;
    const auto& all = _characters->Characters;
    const Character* current = _characters->CurrentCharacter();
    // With three characters and the last one selected, i is 2 and (2 + 1) % 3 gives 0, the first.
    // A lone character is followed by itself.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == current) return all[(i + 1) % all.size()];
    // An unknown stored name selects nothing: offer the default.
    return all.front();
}

std::string CharacterShop::Caption() const {
    const Character* offered = Offered();
    if (!offered) return {};
    if (!offered->IsUnlocked()) return "BUY " + offered->CharacterName + " " + std::to_string(offered->Price);
    return "PLAY AS " + offered->CharacterName;
}

bool CharacterShop::Press() {
    Character* offered = Offered();
    if (!offered) return false;
    // This runs for an owned character too, so it has to succeed there for the selection below to
    // happen.
    if (!offered->Unlock()) return false;
    _characters->CurrentCharacterName(offered->CharacterName);
    if (_score) _score->RefreshText();
    // Refresh has to follow the selection, because the look and the caption are both worked out
    // from the current character.
    Refresh();
    return true;
}

void CharacterShop::Refresh() {
    if (_player && _characters) {
        // A selection of a character not bought (a stale or edited preference) plays the dog.
        const Character* current = _characters->CurrentCharacter();
        _player->UseLook(current && current == _human && current->IsUnlocked());
    }
    if (_caption) _caption->setText(Caption());
}

void CharacterShop::SetParts(VelmoEngine::Scripts::Managers::CharacterManager* characters,
                             VelmoEngine::Scripts::Characters::Character* human, Player* player,
                             TextLabel* caption, ScoreManager* score) {
    _characters = characters;
    _human = human;
    _player = player;
    _caption = caption;
    _score = score;
}
