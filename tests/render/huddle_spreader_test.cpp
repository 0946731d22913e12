#include "app/render/huddle_spreader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
float closestPair(const std::vector<Vec2>& places) {
    float closest = 1e9f;
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            closest = std::min(closest, glm::length(places[i] - places[j]));
    return closest;
}

Vec2 centre(const std::vector<Vec2>& places) {
    Vec2 sum(0, 0);
    for (const Vec2& p : places) sum += p;
    return sum / static_cast<float>(places.size());
}
}  // namespace

TEST(HuddleSpreader, AStackOpensIntoAHuddleAroundWhereItStood) {
    HuddleSpreader spreader;
    for (const int count : {2, 5, 12}) {
        std::vector<Vec2> places(static_cast<size_t>(count), Vec2(3, -2));
        const std::vector<float> radii(places.size(), 0.5f);
        spreader.spread(places, radii);
        EXPECT_GT(closestPair(places), 0.5f) << count << " on one spot: no two drawn closer than a radius";
        EXPECT_LT(glm::length(centre(places) - Vec2(3, -2)), 1e-4f) << count << ": the huddle stays centred";
        std::vector<Vec2> again(static_cast<size_t>(count), Vec2(3, -2));
        spreader.spread(again, radii);
        EXPECT_EQ(again, places) << count << ": the same stack opens the same way every frame";
    }
}

TEST(HuddleSpreader, AnimalsApartOrWithoutSizeStayWhereTheyStand) {
    HuddleSpreader spreader;
    const std::vector<Vec2> apart = {{0, 0}, {1.0f, 0}, {0, 1.0f}, {5, 5}};
    std::vector<Vec2> places = apart;
    spreader.spread(places, std::vector<float>(places.size(), 0.5f));
    EXPECT_EQ(places, apart) << "just touching is not inside one another";
    std::vector<Vec2> sizeless(3, Vec2(1, 1));
    spreader.spread(sizeless, std::vector<float>(3, 0.0f));
    EXPECT_EQ(sizeless, std::vector<Vec2>(3, Vec2(1, 1)));
}
