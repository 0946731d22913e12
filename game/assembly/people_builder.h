#pragma once
#include <string>

#include "platform/math/color.h"

struct Material;
class Scene;
class SceneNode;
struct FieldAssets;

// The little people of the field: the two human models a people agent picks between, and the
// clothes they wear in each colour of the registry.
class PeopleBuilder {
public:
    // The renderer shapes of the two models, in the order the agent holds them.
    static constexpr const char* kModelShapes[2] = {"person_man", "person_woman"};

    // Hangs the two models under an agent template and hands them to its FlockAgent. Each model
    // carries its own animator, number label, physics body and skinned-mesh renderer, hidden
    // until the agent picks it. `height` is the figure's height in metres.
    static void addModels(Scene& scene, SceneNode& agentTemplate, float height, const Material& clothes);

    // The material of a colour registry entry as people wear it: the same colour, apart from the
    // wool of the sheep, so that a people agent never shares a material with a sheep.
    static Material& clothes(FieldAssets& assets, const std::string& colorName, const ColorRGBA& color);
};
