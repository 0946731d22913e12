/*
 * Declares a state machine whose states are components derived from GameState, each with a name
 * and its own reaction to Enter and Exit. The authored list states feeds m_StateDict for lookup by
 * name, and m_StateStack holds the nesting, its last element on top. The colour lookups do not
 * depend on the stack.
 */
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/managers/color_texture_mapping.h"
#include "framework/tools/persistent_singleton.h"
#include "platform/core/ref.h"

class CameraManager;

namespace VelmoEngine::Scripts::Characters {
class CharacterController;
}

namespace VelmoEngine::Scripts::Managers {

// The spine of the game: a stack machine of named game states, the colour registry and the
// runner character's start, pause and stop.
class GameManager : public Tools::PersistentSingleton<GameManager> {
public:
    class GameState : public Component {
    public:
        Ref<GameManager> manager;
        // from is the state being left, or null when the stack was empty.
        virtual void Enter(GameState* from) = 0;
        virtual void Exit(GameState* to) = 0;
        // Part of the interface; the game manager never forwards frames to states.
        virtual void Tick() = 0;
        // Used as the map key at activation, so it must be unique among the states and stay the
        // same afterwards.
        virtual std::string GetName() const = 0;
        void visitReferences(ReferenceVisitor& v) override;
    };

    COMPONENT_CLONE(GameManager)

    int TargetFrameRate = 60;
    std::vector<Ref<GameState>> states;
    Ref<GameState> CurrentState;
    std::vector<ColorTextureMapping> ColorTextureMappings;
    std::vector<ColorTextureMapping> PeoplesColorTextureMappings;
    bool ColorGrounds = false;
    // The member has the same name as its type, so the type needs the leading :: to be found.
    Ref<::CameraManager> CameraManager;
    bool IsOver = false;

    void onActivate() override;
    void onBegin() override;
    void visitReferences(ReferenceVisitor& v) override;

    ColorRGBA GetColor(int index) const;
    ColorRGBA GetByteColor(int index) const;
    const ::Material* GetMaterial(int index, bool isPeople) const;
    // Bounds GetColor, GetByteColor and GetMaterial with isPeople false; the people list has its
    // own length.
    int ColorCount() const { return static_cast<int>(ColorTextureMappings.size()); }

    bool IsGameInProgress() const;
    void SwitchState(const std::string& newState);
    void PushState(const std::string& name);
    void PopState();
    GameState* FindState(const std::string& stateName) const;

    void StartGame();
    void PauseGame();
    void StopGame();

    void Save();
    void Load();

    // Null is accepted: start, pause and stop then leave the character alone.
    void SetCharacterController(Characters::CharacterController* controller);
    const std::vector<Ref<GameState>>& StateStack() const { return m_StateStack; }

protected:
    std::vector<Ref<GameState>> m_StateStack;
    std::unordered_map<std::string, Ref<GameState>> m_StateDict;

private:
    void ResetCharacterPosition();
    Ref<Characters::CharacterController> _characterController;
};

}  // namespace VelmoEngine::Scripts::Managers
