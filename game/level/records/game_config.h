#pragma once
#include <string>
#include <vector>

#include "platform/math/color.h"

// The tuning of the field, read from assets/config/game.json. Every key is optional; a key
// that is present with a wrong value is reported (file and key) and keeps its default.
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

    float dogSpeed = 9;
    float sheepCruiseSpeed = 1.2f;
    float sheepEscapeSpeed = 5.5f;
    float sheepSmoothTime = 0.3f;
    float sheepRadius = 0.5f;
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

    struct Result;
    static Result load(const std::string& path);
    static Result parse(const std::string& text, const std::string& fileName);
};

struct GameConfig::Result {
    GameConfig config;
    std::vector<std::string> errors;
};
