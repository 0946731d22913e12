#pragma once
#include <map>
#include <typeindex>
#include <vector>

#include "framework/managers/helpers/event_listener.h"
#include "framework/managers/helpers/game_event.h"
#include "platform/core/scene_service.h"

class Scene;

namespace VelmoEngine::Scripts::Managers::Helpers {

// What the event bus keeps, one per scene: the listeners of each event type, in subscription
// order, and the record GameEvent::Trigger reuses. It lives as long as its scene.
class EventSubscribers final : public SceneService {
public:
    explicit EventSubscribers(Scene& /*scene*/) {}

    std::map<std::type_index, std::vector<EventListenerBase*>> lists;
    GameEvent shared;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
