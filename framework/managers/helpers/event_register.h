/*
 * Passes a listener's subscribe and unsubscribe calls on to EventManager, with the event type T
 * taken from the listener's interface and no state kept here.
 */
#pragma once
#include "framework/managers/helpers/event_manager.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// The subscription front end used by listeners.
class EventRegister {
public:
    template <class T>
    static void EventStartListening(IEventListener<T>* caller) {
        EventManager::AddListener<T>(caller);
    }
    template <class T>
    static void EventStopListening(IEventListener<T>* caller) {
        EventManager::RemoveListener<T>(caller);
    }
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
