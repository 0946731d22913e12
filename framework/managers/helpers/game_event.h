#pragma once
#include <string>

namespace VelmoEngine::Scripts::Managers::Helpers {

// The framework's named event.
struct GameEvent {
    std::string EventName;
    GameEvent() = default;
    explicit GameEvent(std::string newName) : EventName(std::move(newName)) {}
    // Reuses one shared record of the current scene, renamed, for every trigger.
    static void Trigger(const std::string& newName);
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
