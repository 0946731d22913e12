#pragma once

// The largest values authored content may ask for. Level files and meshes come from outside the
// program, so each number they hold is checked against these before the game acts on it. The
// bounds sit far above every shipped level, and far below what would stall a frame or lose a
// float's precision.
namespace ContentLimits {
constexpr int kMaxLevelNumber = 10000;
constexpr int kMaxTimerSeconds = 3600;
// A scattered flock makes this many agents at most, and the flocks of one level together make no
// more than kMaxAgentsPerLevel.
constexpr int kMaxAgentsPerFlock = 200;
constexpr int kMaxAgentsPerLevel = 400;
// A mesh flock takes one agent per vertex it keeps; a mesh with more vertices is refused.
constexpr int kMaxMeshVertices = kMaxAgentsPerFlock;
// World units per mesh unit; the field is about 36 units wide.
constexpr double kMaxMeshScale = 10;
constexpr double kMaxMeshTreshold = 10;
// The start layout spreads a flock over a disc of radius agents * Noise / 2.
constexpr double kMaxNoise = 10;
constexpr int kMaxColorIndex = 255;
}  // namespace ContentLimits
