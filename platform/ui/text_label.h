#pragma once
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/math/color.h"

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A line or block of text on a UI rectangle or in the world, with a face and an outline colour.
// Colours are kept as bytes, as the callers that fade them store them; both forms can be read
// and set.
class TextLabel : public Component {
public:
    COMPONENT_CLONE(TextLabel)

    // In canvas units (world units for a label in the world).
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
    // Thickness of the outline as a share of the font size; 0 draws none.
    float outlineWidth = 0.0f;

    const std::string& text() const { return _text; }
    void setText(std::string text) { _text = std::move(text); }

    ColorBytes faceColor() const { return _faceColor; }
    ColorRGBA faceColorRGBA() const { return ColorRGBA::fromBytes(_faceColor); }
    void setFaceColor(ColorBytes color) { _faceColor = color; }
    // Each channel clamped to 0..1 and rounded to the nearest byte.
    void setFaceColor(const ColorRGBA& color) { _faceColor = color.toBytes(); }

    ColorBytes outlineColor() const { return _outlineColor; }
    ColorRGBA outlineColorRGBA() const { return ColorRGBA::fromBytes(_outlineColor); }
    void setOutlineColor(ColorBytes color) { _outlineColor = color; }
    void setOutlineColor(const ColorRGBA& color) { _outlineColor = color.toBytes(); }

private:
    std::string _text;
    ColorBytes _faceColor{255, 255, 255, 255};
    ColorBytes _outlineColor{0, 0, 0, 255};
};
