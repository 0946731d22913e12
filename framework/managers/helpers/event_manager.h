#pragma once
#include <algorithm>
#include <map>
#include <typeindex>
#include <vector>

#include "framework/managers/helpers/event_listener.h"
#include "framework/managers/helpers/event_subscribers.h"
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// Delivers event records to the listeners of their type, in subscription order. The lists are
// those of the current scene (Scene::current); without a scene nothing is kept or delivered.
class EventManager {
public:
    template <class T>
    static void AddListener(IEventListener<T>* listener) {
        EventSubscribers* bus = subscribers();
        if (!bus) return;
        auto& list = bus->lists[std::type_index(typeid(T))];
        if (SubscriptionExists(typeid(T), listener)) return;
        list.push_back(listener);
    }

    template <class T>
    static void RemoveListener(IEventListener<T>* listener) {
        EventSubscribers* bus = subscribers();
        if (!bus) return;
        const auto it = bus->lists.find(std::type_index(typeid(T)));
        if (it == bus->lists.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), static_cast<EventListenerBase*>(listener)),
                   list.end());
    }

    // Listeners get copies. The length is read anew on every pass, so a listener subscribed
    // during a delivery receives the same event later in that delivery.
    template <class T>
    static void TriggerEvent(T newEvent) {
        EventSubscribers* bus = subscribers();
        if (!bus) return;
        const auto it = bus->lists.find(std::type_index(typeid(T)));
        if (it == bus->lists.end()) return;
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i)
            static_cast<IEventListener<T>*>(list[i])->OnGameEvent(newEvent);
    }

    static bool SubscriptionExists(std::type_index type, const EventListenerBase* receiver) {
        EventSubscribers* bus = subscribers();
        if (!bus) return false;
        const auto it = bus->lists.find(type);
        if (it == bus->lists.end()) return false;
        return std::find(it->second.begin(), it->second.end(), receiver) != it->second.end();
    }

    // The current scene's lists, made on first use; null without a scene.
    static EventSubscribers* subscribers() {
        Scene* scene = Scene::current();
        return scene ? &scene->service<EventSubscribers>() : nullptr;
    }

private:
    static constexpr bool _requireListener = false;
    static constexpr bool _throwExceptions = false;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
