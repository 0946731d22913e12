#include "game/assembly/people_builder.h"

#include <vector>

#include "game/assembly/field.h"
#include "game/assembly/squid_area_builder.h"
#include "game/flock/flock_agent.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_body.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"

void PeopleBuilder::addModels(Scene& scene, SceneNode& agentTemplate, float height, const Material& clothes) {
    FlockAgent* agent = agentTemplate.getComponent<FlockAgent>();
    if (!agent) return;
    std::vector<SceneNode*> models;
    for (const char* shape : kModelShapes) {
        SceneNode& model = scene.createNode(shape, &agentTemplate);
        model.setActive(false);
        // The body of a model is kinematic like the agent's own, until a fall hands it to physics.
        model.addComponent<PhysicsBody>().setKinematic(true);
        SceneNode& figure = scene.createNode("Figure", &model);
        auto& skin = figure.addComponent<SkinnedMeshRenderer>();
        skin.shape = shape;
        skin.localBoundsExtents = Vec3(height * 0.25f, height * 0.5f, height * 0.25f);
        skin.setSharedMaterial(&clothes);
        figure.addComponent<Animator>();
        SceneNode& number = scene.createNode("Number", &model);
        number.setLocalPosition(Vec3(0, height + 0.3f, 0));
        number.addComponent<TextLabel>();
        SquidAreaBuilder::addFallVolume(scene, model, height * 0.25f);
        models.push_back(&model);
    }
    agent->SetPeoples(std::move(models));
}

Material& PeopleBuilder::clothes(FieldAssets& assets, const std::string& colorName, const ColorRGBA& color) {
    // The prefix keeps these names apart from other materials, such as those of the gates.
    return assets.material("People " + colorName, color, "people");
}
