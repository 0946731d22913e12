#pragma once
#include "framework/managers/helpers/event_register.h"
#include "framework/managers/helpers/game_event.h"
#include "platform/core/component.h"

namespace VelmoEngine::Scripts::Tools {

// A component that receives game events exactly while it is active.
class GameEventListener : public Component,
                          public Managers::Helpers::IEventListener<Managers::Helpers::GameEvent> {
public:
    void onActivate() override {
        Managers::Helpers::EventRegister::EventStartListening<Managers::Helpers::GameEvent>(this);
    }
    void onDeactivate() override {
        Managers::Helpers::EventRegister::EventStopListening<Managers::Helpers::GameEvent>(this);
    }
    // A scene torn down frees its nodes without deactivating them; do not leave a dangling listener.
    void onDestroy() override {
        Managers::Helpers::EventRegister::EventStopListening<Managers::Helpers::GameEvent>(this);
    }
};

}  // namespace VelmoEngine::Scripts::Tools
