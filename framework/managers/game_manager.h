#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/managers/color_texture_mapping.h"
#include "framework/tools/persistent_singleton.h"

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
        GameManager* manager = nullptr;
        virtual void Enter(GameState* from) = 0;
        virtual void Exit(GameState* to) = 0;
        // Part of the interface; the game manager never forwards frames to states.
        virtual void Tick() = 0;
        virtual std::string GetName() const = 0;
        void visitReferences(ReferenceVisitor& v) override;
    };

    COMPONENT_CLONE(GameManager)

    int TargetFrameRate = 60;
    std::vector<GameState*> states;
    GameState* CurrentState = nullptr;
    std::vector<ColorTextureMapping> ColorTextureMappings;
    std::vector<ColorTextureMapping> PeoplesColorTextureMappings;
    bool ColorGrounds = false;
    ::CameraManager* CameraManager = nullptr;
    bool IsOver = false;

    void onActivate() override;
    void onBegin() override;
    void visitReferences(ReferenceVisitor& v) override;

    ColorRGBA GetColor(int index) const;
    ColorRGBA GetByteColor(int index) const;
    const ::Material* GetMaterial(int index, bool isPeople) const;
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

    void SetCharacterController(Characters::CharacterController* controller) {
        _characterController = controller;
    }
    const std::vector<GameState*>& StateStack() const { return m_StateStack; }

protected:
    std::vector<GameState*> m_StateStack;
    std::unordered_map<std::string, GameState*> m_StateDict;

private:
    void ResetCharacterPosition();
    Characters::CharacterController* _characterController = nullptr;
};

}  // namespace VelmoEngine::Scripts::Managers
