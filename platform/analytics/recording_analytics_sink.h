#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics/analytics_sink.h"

enum class AnalyticsEventKind { GameStarted, GameFinished };

// One event as it reached a sink. A game-started event has no outcome: levelComplete false,
// score 0.
struct AnalyticsEvent {
    AnalyticsEventKind kind = AnalyticsEventKind::GameStarted;
    std::string levelNumber;
    bool levelComplete = false;
    float score = 0.0f;

    static AnalyticsEvent started(std::string levelNumber) {
        return AnalyticsEvent{AnalyticsEventKind::GameStarted, std::move(levelNumber), false, 0.0f};
    }
    static AnalyticsEvent finished(bool levelComplete, float score, std::string levelNumber) {
        return AnalyticsEvent{AnalyticsEventKind::GameFinished, std::move(levelNumber), levelComplete, score};
    }
    bool operator==(const AnalyticsEvent&) const = default;
};

// Keeps every event in order, for tests and for runs that send nothing anywhere.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    void gameStarted(const std::string& levelNumber) override {
        _events.push_back(AnalyticsEvent::started(levelNumber));
    }
    void gameFinished(bool levelComplete, float score, const std::string& levelNumber) override {
        _events.push_back(AnalyticsEvent::finished(levelComplete, score, levelNumber));
    }

    const std::vector<AnalyticsEvent>& events() const { return _events; }
    void clear() { _events.clear(); }

private:
    std::vector<AnalyticsEvent> _events;
};
