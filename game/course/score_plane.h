#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"

// A coloured marker plane of a course showing a multiplier caption such as "2x".
class ScorePlane : public Component {
public:
    COMPONENT_CLONE(ScorePlane)

    int LineNumber = 2;
    int Multiplier = 2;

    void onCreate() override;
    void SetLines(std::vector<ColorRGBA> colors, std::vector<int> numbers);

private:
    std::vector<ColorRGBA> _colors;
    std::vector<int> _numbers;
};
