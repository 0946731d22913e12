#pragma once
#include <string>
#include <vector>

// A flock laid out as points on the ground plane, each with the colour team it belongs to.
// Points are in world units around the flock's spot (x to the right, z up the field), so a
// level uses the mesh with a scale of 1. Teams are numbered in the order the points meet them:
// the flock turns the k-th distinct vertex colour into registry colour k, so points of team k
// must not come before the first point of team k - 1.
struct FlockShape {
    struct Point {
        float x = 0;
        float z = 0;
        int team = 0;
    };
    std::string name;
    std::vector<Point> points;

    // The shapes checked into assets/meshes/.
    static std::vector<FlockShape> all();
};
