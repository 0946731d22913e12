#pragma once
#include <cstddef>
#include <deque>
#include <string>

#include "platform/analytics/analytics_sink.h"

// Appends one JSON object per event, one per line, to a file:
//   {"event":"game_started","levelNumber":"3"}
//   {"event":"game_finished","levelNumber":"3","levelComplete":true,"score":12.0}
//
// The file is a log, so lines are appended rather than the file rewritten. Each event opens,
// writes and closes the file, so nothing is held open and a crash loses at most the event in
// hand. A line that cannot be written is reported in one error line and kept in memory; the
// next event writes it first. A damaged last line (a write cut short) is closed off with a line
// break before anything is appended, so every line we write stays readable on its own.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    // Unwritten lines kept at most; beyond that the oldest are dropped.
    static constexpr size_t kMaxPending = 1000;

    // "analytics.jsonl" in `dataFolder`; empty when there is no data folder.
    static std::string defaultPath(const std::string& dataFolder);

    // An empty path writes nothing: every event is reported as unwritable.
    explicit JsonLinesAnalyticsSink(std::string filePath);
    // Tries once more to write what is still kept, and reports what is lost.
    ~JsonLinesAnalyticsSink() override;
    JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
    JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

    void gameStarted(const std::string& levelNumber) override;
    void gameFinished(bool levelComplete, float score, const std::string& levelNumber) override;

    const std::string& filePath() const { return _filePath; }
    // Lines not written yet.
    size_t pendingCount() const { return _pending.size(); }

private:
    void append(std::string line);
    // Writes the kept lines in order, dropping each once it is out; false with `error` set at
    // the first that fails.
    bool writePending(std::string& error);

    std::string _filePath;
    std::deque<std::string> _pending;
};
