#include "framework/managers/helpers/game_event.h"

#include "framework/managers/helpers/event_manager.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

GameEvent GameEvent::e;

void GameEvent::Trigger(const std::string& newName) {
    e.EventName = newName;
    EventManager::TriggerEvent(e);
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
