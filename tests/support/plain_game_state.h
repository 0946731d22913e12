#pragma once
#include <string>
#include <utility>

#include "framework/managers/game_manager.h"

// A game state that does nothing on entry, exit or tick: fixtures give the game manager the
// names of the four states so that it can switch between them, with none of the game's panels.
class PlainState : public VelmoEngine::Scripts::Managers::GameManager::GameState {
public:
    COMPONENT_CLONE(PlainState)
    explicit PlainState(std::string name = "") : _name(std::move(name)) {}
    void Enter(GameState*) override {}
    void Exit(GameState*) override {}
    void Tick() override {}
    std::string GetName() const override { return _name; }

private:
    std::string _name;
};
