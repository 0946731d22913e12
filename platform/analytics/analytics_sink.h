#pragma once
#include <string>

// Where the game's analytics events go. The level number travels as decimal text and the score
// as a float, as the events are defined; how a sink stores or sends them is its own business.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void gameStarted(const std::string& levelNumber) = 0;
    virtual void gameFinished(bool levelComplete, float score, const std::string& levelNumber) = 0;
};
