#pragma once

class Scene;
class SceneNode;
struct Field;

// Adds the menu's character shop and periodic reward to the built loadout panel: the character
// and reward services under the managers, the two characters (the dog, free, and the shepherd,
// bought with coins) and a row of two controls along the bottom of the safe area, clear of the
// start press and of the texts above it.
class MenuBuilder {
public:
    static constexpr int kShepherdPrice = 200;

    static void build(Scene& scene, Field& field, SceneNode& managers, SceneNode& menuPanel);
};
