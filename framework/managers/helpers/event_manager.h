#pragma once
#include <algorithm>
#include <map>
#include <typeindex>
#include <vector>

#include "framework/managers/helpers/event_listener.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// Delivers event records to the listeners of their type, in subscription order.
class EventManager {
public:
    template <class T>
    static void AddListener(IEventListener<T>* listener) {
        auto& list = subscribers()[std::type_index(typeid(T))];
        if (SubscriptionExists(typeid(T), listener)) return;
        list.push_back(listener);
    }

    template <class T>
    static void RemoveListener(IEventListener<T>* listener) {
        const auto it = subscribers().find(std::type_index(typeid(T)));
        if (it == subscribers().end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), static_cast<EventListenerBase*>(listener)),
                   list.end());
    }

    // Listeners get copies. The length is read anew on every pass, so a listener subscribed
    // during a delivery receives the same event later in that delivery.
    template <class T>
    static void TriggerEvent(T newEvent) {
        const auto it = subscribers().find(std::type_index(typeid(T)));
        if (it == subscribers().end()) return;
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i)
            static_cast<IEventListener<T>*>(list[i])->OnGameEvent(newEvent);
    }

    static bool SubscriptionExists(std::type_index type, const EventListenerBase* receiver) {
        const auto it = subscribers().find(type);
        if (it == subscribers().end()) return false;
        return std::find(it->second.begin(), it->second.end(), receiver) != it->second.end();
    }

private:
    static constexpr bool _requireListener = false;
    static constexpr bool _throwExceptions = false;
    static std::map<std::type_index, std::vector<EventListenerBase*>>& subscribers() {
        static std::map<std::type_index, std::vector<EventListenerBase*>> _subscribersList;
        return _subscribersList;
    }
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
