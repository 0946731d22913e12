/*
 * Colours the plane and writes its caption once, on creation, so SetLines must be called before
 * that. The two lists are matched by position.
 */
#include "game/course/score_plane.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_node.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"

void ScorePlane::SetLines(std::vector<ColorRGBA> colors, std::vector<int> numbers) {
    _colors = std::move(colors);
    _numbers = std::move(numbers);
}

void ScorePlane::onCreate() {
    // With numbers {2, 3, 5}, line number 3 is found at index 1 and takes the second colour.
    const auto it = std::find(_numbers.begin(), _numbers.end(), LineNumber);
    const size_t i = static_cast<size_t>(it - _numbers.begin());
    // A line number that is not listed has no colour: the plane keeps its own, and we say so.
    if (it == _numbers.end() || i >= _colors.size()) {
        Log::error("ScorePlane \"" + node().name() + "\": line number " + std::to_string(LineNumber) +
                   " has no colour; the plane keeps its own");
    } else if (auto* renderer = node().getComponent<Renderer>()) {
        renderer->instanceMaterial(0)->color = _colors[i];
    }
    // The caption does not depend on the colour, so it is written even after the error above.
    if (SceneNode* first = node().child(0)) {
        if (auto* label = first->getComponent<TextLabel>()) label->setText(std::to_string(Multiplier) + "x");
    }
}
