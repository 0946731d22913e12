#include "tools/meshgen/flock_shape.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
// Sheep stand about this far apart; less and they push each other about at the start.
constexpr float kSpacing = 1.3f;

void add(FlockShape& shape, float x, float z, int team) {
    shape.points.push_back({x, z, team});
}

// A grid of `columns` by `rows` points centred on (cx, cz).
void block(FlockShape& shape, float cx, float cz, int columns, int rows, int team) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            add(shape, cx + (static_cast<float>(c) - 0.5f * static_cast<float>(columns - 1)) * kSpacing,
                cz + (static_cast<float>(r) - 0.5f * static_cast<float>(rows - 1)) * kSpacing, team);
}

void dropCrowded(FlockShape& shape) {
    std::vector<FlockShape::Point> kept;
    for (const FlockShape::Point& p : shape.points) {
        bool crowded = false;
        for (const FlockShape::Point& k : kept)
            crowded = crowded ||
                      (std::fabs(p.x - k.x) < 0.75f * kSpacing && std::fabs(p.z - k.z) < 0.75f * kSpacing);
        if (!crowded) kept.push_back(p);
    }
    shape.points = kept;
}

// The classic heart curve, scaled so that its outline points stand about kSpacing apart.
FlockShape heart() {
    FlockShape shape{"heart", {}};
    const int outline = 18;
    const float scale = 0.28f;
    for (int i = 0; i < outline; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(outline);
        const float x = 16.0f * std::pow(std::sin(t), 3.0f);
        const float z =
            13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        add(shape, x * scale, z * scale, 0);
    }
    // The curve bunches up at its bottom tip; sheep that close would be merged by the flock.
    dropCrowded(shape);
    add(shape, -1.6f, 1.0f, 0);
    add(shape, 1.6f, 1.0f, 0);
    add(shape, 0.0f, -0.6f, 0);
    return shape;
}

// Two half rings: the left half is team 0, the right half team 1.
FlockShape ring() {
    FlockShape shape{"ring", {}};
    const int count = 20;
    const float radius = static_cast<float>(count) * kSpacing / (2.0f * kPi);
    for (int team = 0; team < 2; ++team)
        for (int i = 0; i < count / 2; ++i) {
            const float t = kPi * (0.5f + static_cast<float>(team) +
                                   (static_cast<float>(i) + 0.5f) / static_cast<float>(count / 2));
            add(shape, radius * std::cos(t), radius * std::sin(t), team);
        }
    return shape;
}

// Upright stripes side by side, one team each, left to right.
FlockShape stripes(int teams) {
    FlockShape shape{"stripes" + std::to_string(teams), {}};
    const int columns = 2;
    const int rows = teams == 2 ? 6 : 3;
    const float width = static_cast<float>(columns) * kSpacing + 1.0f;
    for (int team = 0; team < teams; ++team)
        block(shape, (static_cast<float>(team) - 0.5f * static_cast<float>(teams - 1)) * width, 0, columns,
              rows, team);
    return shape;
}

// An arrow pointing up the field: a shaft and a head.
FlockShape arrow() {
    FlockShape shape{"arrow", {}};
    for (int i = 0; i < 5; ++i) add(shape, 0, -3.0f + static_cast<float>(i) * kSpacing, 0);
    const float tip = 3.4f;
    add(shape, 0, tip, 0);
    for (int i = 1; i <= 3; ++i) {
        const float d = static_cast<float>(i) * kSpacing * 0.8f;
        add(shape, -d, tip - d, 0);
        add(shape, d, tip - d, 0);
    }
    return shape;
}

// The letter H, its two legs in two teams and the bar in a third.
FlockShape letterH() {
    FlockShape shape{"letter_h", {}};
    for (int i = 0; i < 6; ++i) add(shape, -2.6f, (static_cast<float>(i) - 2.5f) * kSpacing, 0);
    for (int i = 0; i < 6; ++i) add(shape, 2.6f, (static_cast<float>(i) - 2.5f) * kSpacing, 1);
    for (int i = 0; i < 3; ++i) add(shape, (static_cast<float>(i) - 1.0f) * kSpacing, 0, 2);
    return shape;
}

// A chequer of four squares for the big show level: teams 0 to 3, one square each.
FlockShape chequer() {
    FlockShape shape{"chequer", {}};
    const float offset = 1.8f;
    block(shape, -offset, offset, 2, 2, 0);
    block(shape, offset, offset, 2, 2, 1);
    block(shape, -offset, -offset, 2, 2, 2);
    block(shape, offset, -offset, 2, 2, 3);
    return shape;
}
}  // namespace

std::vector<FlockShape> FlockShape::all() {
    return {heart(), ring(), stripes(2), stripes(3), arrow(), letterH(), chequer()};
}
