#include "game/level/hud/text_fader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene_node.h"
#include "platform/ui/text_label.h"

namespace {
ColorBytes withAlpha(ColorBytes color, float alpha) {
    // Rounded to the nearest byte with ties to even, as the label stores its colours.
    color.a = static_cast<uint8_t>(std::lrint(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return color;
}
}  // namespace

void TextFader::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_text);
}

void TextFader::onCreate() {
    _text = node().getComponent<TextLabel>();
}

void TextFader::onActivate() {
    if (!_text) return;
    // A popup comes back from its pool faded out.
    _text->setFaceColor(withAlpha(_text->faceColor(), 1.0f));
    _text->setOutlineColor(withAlpha(_text->outlineColor(), 1.0f));
    startRoutine(Fade());
}

void TextFader::SetText(std::string text) {
    if (_text) _text->setText(std::move(text));
}

Routine TextFader::Fade() {
    co_await waitSeconds(_waitingTime);
    const ColorBytes face = _text->faceColor();
    const ColorBytes outline = _text->outlineColor();
    float elapsed = 0;
    while (elapsed < _animationTime) {
        elapsed += deltaTime();
        const float alpha = std::clamp(1.0f - elapsed / _animationTime, 0.0f, 1.0f);
        _text->setFaceColor(withAlpha(face, alpha));
        _text->setOutlineColor(withAlpha(outline, alpha));
        co_await endOfFrame();
    }
}
