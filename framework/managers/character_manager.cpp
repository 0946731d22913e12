/*
 * Keeps the selection as a name and looks the character up anew on each call; nothing is cached
 * here, so a name stored elsewhere under the same key also counts.
 */
#include "framework/managers/character_manager.h"

#include "framework/characters/character.h"
#include "platform/core/reference_visitor.h"
#include "platform/storage/preferences.h"

namespace VelmoEngine::Scripts::Managers {

std::string CharacterManager::CurrentCharacterName() const {
    const Characters::Character* first = Characters.empty() ? nullptr : Characters.front();
    // Only the first entry can supply the fallback: if it is null the name is empty, even when
    // later entries are live.
    const std::string fallback = first ? first->CharacterName : std::string();
    return scene().service<Preferences>().store().getString(PpkCharacter, fallback);
}

void CharacterManager::CurrentCharacterName(const std::string& name) {
    PreferenceStore& store = scene().service<Preferences>().store();
    store.setString(PpkCharacter, name);
    store.save();
}

Characters::Character* CharacterManager::CurrentCharacter() const {
    const std::string name = CurrentCharacterName();
    for (Characters::Character* character : Characters)
        if (character && character->CharacterName == name) return character;
    return nullptr;
}

void CharacterManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(Characters);
}

}  // namespace VelmoEngine::Scripts::Managers
