/*
 * Adds up the child behaviours' moves, each computed from the same agent, context and flock and
 * scaled by the weight at its index.
 */
#include "game/flock/behaviours/composite_behavior.h"

#include "platform/core/log.h"

Vec3 CompositeBehavior::CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context,
                                      Flock& flock) {
    Vec3 r(0, 0, 0);
    for (size_t i = 0; i < Behaviors.size(); ++i) {
        // A behaviour without a weight counts as weighted 0; the asset is wrong, say so once.
        if (i >= Weight.size()) {
            if (!_reportedShortWeights) {
                Log::error("CompositeBehavior has " + std::to_string(Behaviors.size()) + " behaviours but " +
                           std::to_string(Weight.size()) + " weights; the unweighted ones are ignored");
                _reportedShortWeights = true;
            }
            // Weights pair by index, so every later behaviour lacks one too.
            break;
        }
        // An empty slot still uses up its weight, which keeps the later pairs aligned.
        if (!Behaviors[i]) continue;
        r += Behaviors[i]->CalculateMove(agent, context, flock) * Weight[i];
    }
    return r;
}
