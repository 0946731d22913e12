#pragma once
#include <string>

#include "platform/math/color.h"

// What a renderer draws with: a colour and the name of a look (shader) the renderer knows.
struct Material {
    std::string name;
    ColorRGBA color{1, 1, 1, 1};
    std::string look = "lit";
};
