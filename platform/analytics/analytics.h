#pragma once
#include <string>

#include "platform/analytics/analytics_sink.h"
#include "platform/analytics/recording_analytics_sink.h"
#include "platform/core/scene_service.h"

class Scene;

// The analytics sink a scene's components report to: the one the app attached, or a recording
// sink of the scene's own (tests, or a run without a data folder). An attached sink must
// outlive the scene or be detached first.
class Analytics : public SceneService {
public:
    explicit Analytics(Scene&) {}
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    AnalyticsSink& sink() { return *_sink; }
    void attach(AnalyticsSink& sink) { _sink = &sink; }
    // Back to the scene's own recording sink.
    void detach() { _sink = &_recording; }
    // The scene's own sink, which holds what arrived while nothing else was attached.
    RecordingAnalyticsSink& recording() { return _recording; }

    void gameStarted(const std::string& levelNumber) { _sink->gameStarted(levelNumber); }
    void gameFinished(bool levelComplete, float score, const std::string& levelNumber) {
        _sink->gameFinished(levelComplete, score, levelNumber);
    }

private:
    RecordingAnalyticsSink _recording;
    AnalyticsSink* _sink = &_recording;
};
