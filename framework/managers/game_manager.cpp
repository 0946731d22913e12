/*
 * Runs a stack of game states found by name, answers colour lookups and passes start, stop, save
 * and load requests on to the character controller and DataManager. onActivate builds the name map
 * from the authored states and enters the first live one, so lookups by name find nothing before
 * that. A change from one state to another calls Exit on the old one, then Enter on the new one,
 * and updates the stack last; during both calls the stack still shows the state being left.
 */
#include "framework/managers/game_manager.h"

#include "framework/characters/character_controller.h"
#include "framework/managers/data_manager.h"
#include "framework/variables/game_state_name.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"

namespace VelmoEngine::Scripts::Managers {

namespace {
// A colour index outside the registry is a caller error; we answer with a plain colour and
// say so once per call, instead of reading past the list.
bool checkIndex(int index, size_t size, const char* what) {
    // With 5 colours, 0 to 4 pass while -1 and 5 are refused; an empty registry refuses every
    // index.
    if (index >= 0 && static_cast<size_t>(index) < size) return true;
    Log::error(std::string(what) + ": colour index " + std::to_string(index) +
               " is outside the registry of " + std::to_string(size) + " colours");
    return false;
}
}  // namespace

void GameManager::GameState::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(manager);
}

// m_StateDict needs no visit, since onActivate rebuilds it from states.
void GameManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(states);
    v(CurrentState);
    v(m_StateStack);
    v(_characterController);
    // CameraManager is a scene object, never inside a cloned hierarchy, so it needs no remapping.
}

void GameManager::onActivate() {
    m_StateDict.clear();
    if (states.empty()) {
        Log::error("GameManager has no states; the game cannot start");
        return;
    }
    GameState* first = nullptr;
    for (GameState* state : states) {
        if (!state) continue;  // destroyed since it was authored
        if (!first) first = state;
        // Set before the first Enter, so states can use it there; an ignored duplicate gets it
        // too.
        state->manager = this;
        const std::string name = state->GetName();
        if (m_StateDict.count(name)) {
            Log::error("Two game states share the name " + name + "; the later one is ignored");
            continue;
        }
        m_StateDict[name] = state;
    }
    m_StateStack.clear();
    if (!first) {
        Log::error("GameManager has no states; the game cannot start");
        return;
    }
    CurrentState = first;
    // The lookup finds this very state, as it was the first to register in the cleared map. The
    // emptied stack makes it enter with a null from.
    PushState(first->GetName());
}

void GameManager::onBegin() {
    scene().service<Application>().setTargetFrameRate(TargetFrameRate);
}

ColorRGBA GameManager::GetColor(int index) const {
    if (!checkIndex(index, ColorTextureMappings.size(), "GetColor")) return ColorRGBA(1, 1, 1, 1);
    return ColorTextureMappings[static_cast<size_t>(index)].Color;
}

ColorRGBA GameManager::GetByteColor(int index) const {
    if (!checkIndex(index, ColorTextureMappings.size(), "GetByteColor")) return ColorRGBA(1, 1, 1, 1);
    return ColorRGBA::fromBytes(ColorTextureMappings[static_cast<size_t>(index)].ByteColor);
}

const ::Material* GameManager::GetMaterial(int index, bool isPeople) const {
    const auto& list = isPeople ? PeoplesColorTextureMappings : ColorTextureMappings;
    if (!checkIndex(index, list.size(), "GetMaterial")) return nullptr;
    return list[static_cast<size_t>(index)].Material;
}

bool GameManager::IsGameInProgress() const {
    // Follows CurrentState, which onActivate and SwitchState set; PushState and PopState leave it
    // as it is.
    return CurrentState && CurrentState->GetName() == Variables::GameStateName::GameInProgress;
}

GameManager::GameState* GameManager::FindState(const std::string& stateName) const {
    const auto it = m_StateDict.find(stateName);
    return it == m_StateDict.end() ? nullptr : it->second;
}

void GameManager::SwitchState(const std::string& newState) {
    GameState* to = FindState(newState);
    if (!to) {
        Log::error("Can't find the state named " + newState);
        return;
    }
    if (m_StateStack.empty()) {
        // Only a half-built machine has no top; enter the state as a push would.
        to->Enter(nullptr);
        CurrentState = to;
        m_StateStack.push_back(to);
        return;
    }
    GameState* top = m_StateStack.back();
    // With a stack of A, B and a switch to C, B exits to C, C enters from B, and the stack becomes
    // A, C; A gets no call.
    top->Exit(to);
    to->Enter(top);
    CurrentState = to;
    m_StateStack.back() = to;
}

void GameManager::PushState(const std::string& name) {
    GameState* state = FindState(name);
    if (!state) {
        Log::error("Can't find the state named " + name);
        return;
    }
    if (m_StateStack.empty()) {
        state->Enter(nullptr);
    } else {
        GameState* top = m_StateStack.back();
        top->Exit(state);
        state->Enter(top);
    }
    m_StateStack.push_back(state);
}

void GameManager::PopState() {
    // The bottom state cannot be popped, and past this check the two entries read below are sure
    // to exist.
    if (m_StateStack.size() <= 1) {
        Log::error("Can't pop states, only one in stack.");
        return;
    }
    GameState* top = m_StateStack.back();
    GameState* under = m_StateStack[m_StateStack.size() - 2];
    // The state underneath was exited when another was pushed over it, so it is entered again here
    // with the popped state as from.
    top->Exit(under);
    under->Enter(top);
    m_StateStack.pop_back();
}

void GameManager::ResetCharacterPosition() {
    if (_characterController) _characterController->ResetPosition();
}

void GameManager::StartGame() {
    ResetCharacterPosition();
    if (_characterController) _characterController->setEnabled(true);
}

void GameManager::PauseGame() {
    if (_characterController) _characterController->setEnabled(false);
}

void GameManager::StopGame() {
    PauseGame();
    ResetCharacterPosition();
}

void GameManager::Save() {
    if (auto* data = DataManager::Instance()) data->SaveData();
}

void GameManager::Load() {
    // LoadData returns at once when data is already loaded, so this does not bring the file's
    // values back over those in memory.
    if (auto* data = DataManager::Instance()) data->LoadData();
}

void GameManager::SetCharacterController(Characters::CharacterController* controller) {
    _characterController = controller;
}

}  // namespace VelmoEngine::Scripts::Managers
