#include "game/flock/wolf_prowl.h"

#include "framework/managers/game_manager.h"
#include "game/flock/flock_agent.h"

using VelmoEngine::Scripts::Managers::GameManager;

void WolfProwl::tick() {
    const GameManager* game = GameManager::Instance();
    if (!game || !game->IsGameInProgress()) return;
    FlockAgent* agent = getComponent<FlockAgent>();
    if (!agent) return;
    // Faster means the dog is touching it: the flight keeps its own speed.
    if (agent->AgentSpeed < ProwlSpeed) agent->AgentSpeed = ProwlSpeed;
}
