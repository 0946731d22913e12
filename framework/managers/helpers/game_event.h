#pragma once
#include <string>

namespace VelmoEngine::Scripts::Managers::Helpers {

// The framework's named event.
struct GameEvent {
    std::string EventName;
    GameEvent() = default;
    explicit GameEvent(std::string newName) : EventName(std::move(newName)) {}
    // Reuses one shared record, renamed, for every trigger.
    static void Trigger(const std::string& newName);

private:
    static GameEvent e;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
