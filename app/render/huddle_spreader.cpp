#include "app/render/huddle_spreader.h"

#include <algorithm>
#include <cmath>

namespace {
// The golden angle: the pairs of a stack part in directions spread round the circle.
constexpr float kGoldenAngle = 2.39996323f;

Vec2 partingDirection(uint32_t a, uint32_t b) {
    const float angle = kGoldenAngle * static_cast<float>(a * 31u + b);
    return Vec2(std::cos(angle), std::sin(angle));
}
}  // namespace

void HuddleSpreader::spread(std::vector<Vec2>& places, const std::vector<float>& radii, int passes) {
    if (places.size() < 2 || radii.size() < places.size()) return;
    float widest = 0;
    for (size_t i = 0; i < places.size(); ++i) widest = std::max(widest, radii[i]);
    if (widest <= 0) return;
    for (int p = 0; p < passes; ++p) pass(places, radii, widest);
}

void HuddleSpreader::pass(std::vector<Vec2>& places, const std::vector<float>& radii, float widest) {
    const size_t n = places.size();
    _byX.resize(n);
    for (uint32_t i = 0; i < n; ++i) _byX[i] = i;
    std::sort(_byX.begin(), _byX.end(), [&](uint32_t a, uint32_t b) {
        return places[a].x < places[b].x || (places[a].x == places[b].x && a < b);
    });
    for (size_t s = 0; s < n; ++s) {
        const uint32_t i = _byX[s];
        // A push moves a place by less than a radius, so the order by x found at the start of the
        // pass still bounds the window, widened by that slack.
        const float reach = radii[i] + 2.0f * widest;
        for (size_t t = s + 1; t < n; ++t) {
            const uint32_t j = _byX[t];
            if (places[j].x - places[i].x > reach) break;
            const float together = radii[i] + radii[j];
            const Vec2 d = places[j] - places[i];
            const float distanceSq = glm::dot(d, d);
            if (together <= 0 || distanceSq >= together * together) continue;
            const float distance = std::sqrt(distanceSq);
            const Vec2 away =
                distance > 1e-4f * together ? d / distance : partingDirection(std::min(i, j), std::max(i, j));
            const Vec2 push = away * ((together - distance) * 0.5f);
            places[i] -= push;
            places[j] += push;
        }
    }
}
