#pragma once
#include <string>
#include <vector>

#include "game/level/records/field_geometry.h"
#include "platform/math/color.h"

// The tuning of the field, read from assets/config/game.json (described by game.schema.json
// beside it). Every key is optional; a key that is present with a wrong value, or a number
// outside its range, is reported (file and key) and keeps its default.
struct GameConfig {
    struct NamedColor {
        std::string name;
        ColorBytes bytes;
    };
    std::vector<NamedColor> colors;

    // The fenced field: x in [-halfWidth, halfWidth], z in [bottom, top].
    float fieldHalfWidth = 18;
    float fieldBottom = -26;
    float fieldTop = 30;
    float fenceSpacing = 2;
    // The pen row, the dog's start rows and the flock spots; each must lie inside the field.
    FieldGeometry geometry;

    float dogSpeed = 9;
    // The dog's two spheres: agents it touches run at their escape speed; sheep see it as a
    // neighbour (and so flee it) while its presence sphere is inside their neighbour radius.
    float dogContactRadius = 1.2f;
    float dogPresenceRadius = 1.2f;
    float sheepCruiseSpeed = 1.2f;
    float sheepEscapeSpeed = 5.5f;
    float sheepSmoothTime = 0.3f;
    float sheepRadius = 0.5f;
    // How much larger the animals and the player are drawn than their contact spheres, so
    // they read on a phone's screen; play does not see it.
    float animalLookScale = 1.0f;
    float wolfEscapeSpeed = 3.5f;
    float wolfRadius = 0.6f;
    // Wolves stalk the nearest sheep in sight at the prowl speed while the dog leaves them be,
    // and run from it at wolfEscapeSpeed; 0 keeps them standing until the dog comes.
    float wolfProwlSpeed = 0;
    float wolfSightRadius = 0;
    float wolfSeekWeight = 1.0f;
    float wolfAvoidanceWeight = 2.0f;
    float wolfEscapeWeight = 2.0f;
    float wolfStayInWeight = 1.0f;
    float neighborRadius = 2.5f;

    float cohesionWeight = 1.0f;
    // Cohesion with the other sheep alone, leaving the dog out of the centre.
    float flockCohesionWeight = 0.0f;
    float alignmentWeight = 0.3f;
    float avoidanceWeight = 2.0f;
    float avoidanceRadius = 1.0f;
    float escapeWeight = 1.0f;
    float stayInWeight = 1.0f;
    float stayInBoundX = 16;
    float stayInBoundZ = 28;
    float stayInSmoothness = 1.0f;

    float levelTime = 60;
    int initialObjectCount = 20;

    // The keys that hold numbers, with the smallest and largest value each may take.
    struct NumberRange {
        std::string key;
        double min;
        double max;
        bool integer;
    };
    static std::vector<NumberRange> numberRanges();

    struct Result;
    static Result load(const std::string& path);
    static Result parse(const std::string& text, const std::string& fileName);
};

struct GameConfig::Result {
    GameConfig config;
    std::vector<std::string> errors;
};
