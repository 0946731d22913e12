#pragma once
#include <string>
#include <vector>

#include "framework/tools/persistent_singleton.h"
#include "platform/core/ref.h"

namespace VelmoEngine::Scripts::Characters {
class Character;
}

namespace VelmoEngine::Scripts::Managers {

// The selectable characters and the one selected. The selection is a name in the preference
// store; which characters are bought is in the save file (see Character).
class CharacterManager : public Tools::PersistentSingleton<CharacterManager> {
public:
    COMPONENT_CLONE(CharacterManager)

    // The first one is the default selection.
    std::vector<Ref<Characters::Character>> Characters;

    static inline const std::string PpkCharacter = "CURRENT_CHARACTER";

    // The stored name, else the first character's name (empty without characters).
    std::string CurrentCharacterName() const;
    // Stored and written out at once.
    void CurrentCharacterName(const std::string& name);
    // The first character whose name equals the current name exactly; none when no name does.
    Characters::Character* CurrentCharacter() const;

    void visitReferences(ReferenceVisitor& v) override;
};

}  // namespace VelmoEngine::Scripts::Managers
