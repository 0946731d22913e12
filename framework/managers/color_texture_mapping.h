#pragma once
#include "platform/math/color.h"
#include "platform/render/material.h"

namespace VelmoEngine::Scripts::Managers {

// One entry of the colour registry.
struct ColorTextureMapping {
    ColorRGBA Color;
    ColorBytes ByteColor;
    const ::Material* Material = nullptr;
};

}  // namespace VelmoEngine::Scripts::Managers
