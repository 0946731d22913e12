#pragma once

namespace VelmoEngine::Scripts::Managers::Helpers {

// The common base of all listeners, so that listeners of different event types share one list.
class EventListenerBase {
public:
    virtual ~EventListenerBase() = default;
};

template <class T>
class IEventListener : public EventListenerBase {
public:
    virtual void OnGameEvent(T eventType) = 0;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
