/*
 * Raises a named event by renaming the scene's shared record and handing it to EventManager, or
 * does nothing when there is no bus.
 */
#include "framework/managers/helpers/game_event.h"

#include "framework/managers/helpers/event_manager.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

void GameEvent::Trigger(const std::string& newName) {
    EventSubscribers* bus = EventManager::subscribers();
    if (!bus) return;
    GameEvent& e = bus->shared;
    e.EventName = newName;
    EventManager::TriggerEvent(e);
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
