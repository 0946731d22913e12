/*
 * Turns each game event into a line of JSON, queues it and at once tries to write the whole queue
 * to the log file. The queue is the only state between events: a line leaves it only after being
 * written and flushed, so failed lines go out first, in order, on the next event or in the
 * destructor. Failures are logged and never reach the game as a return value.
 */
#include "platform/analytics/json_lines_analytics_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace {
// Keeps the fields in the order they are written here.
using Json = nlohmann::ordered_json;

// Text that is not UTF-8 is written with replacement characters instead of throwing.
std::string lineOf(const Json& event) {
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
    // one event is exactly one line.
    return event.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string reason(int error) {
    // Zero means the failing call left errno unset.
    return error ? std::strerror(error) : "unknown error";
}

// The file may have been cut short in the middle of a line by an earlier failure.
bool endsInsideALine(std::FILE* f) {
    // An empty file has no line to close; it also has no last byte to step back to.
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) <= 0) return false;
    if (std::fseek(f, -1, SEEK_END) != 0) return false;
    const int last = std::fgetc(f);
    // A stream open for both reading and writing needs a reposition between a read and the next
    // write.
    std::fseek(f, 0, SEEK_END);
    return last != EOF && last != '\n';
}

bool writeAll(std::FILE* f, const std::string& text) {
    // The flush brings a full disk to light here, while the line is still queued, rather than at
    // fclose, whose result is ignored.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}
}  // namespace

std::string JsonLinesAnalyticsSink::defaultPath(const std::string& folder) {
    return folder.empty() ? std::string() : folder + "/analytics.jsonl";
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string filePath) : _filePath(std::move(filePath)) {}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
    if (_pending.empty()) return;
    std::string error;
    if (writePending(error)) return;
    Log::error("Analytics: " + std::to_string(_pending.size()) + " event(s) could not be written to \"" +
               _filePath + "\" and are lost: " + error);
}

void JsonLinesAnalyticsSink::gameStarted(const std::string& levelNumber) {
    Json event;
    event["event"] = "game_started";
    event["levelNumber"] = levelNumber;
    append(lineOf(event));
}

void JsonLinesAnalyticsSink::gameFinished(bool levelComplete, float score, const std::string& levelNumber) {
    Json event;
    event["event"] = "game_finished";
    event["levelNumber"] = levelNumber;
    event["levelComplete"] = levelComplete;
    // Not a number or infinite comes out as null: JSON has no such numbers.
    event["score"] = static_cast<double>(score);
    append(lineOf(event));
}

void JsonLinesAnalyticsSink::append(std::string line) {
    _pending.push_back(std::move(line));
    bool dropped = false;
    // Checked after the push, so the newest event survives: with 1000 lines kept, the next makes
    // 1001 and the oldest goes.
    if (_pending.size() > kMaxPending) {
        _pending.pop_front();
        dropped = true;
    }
    std::string error;
    if (writePending(error)) return;
    Log::error("Analytics: could not write to \"" + _filePath + "\": " + error + "; " +
               std::to_string(_pending.size()) + " event(s) kept for the next try" +
               (dropped ? ", the oldest dropped" : ""));
}

bool JsonLinesAnalyticsSink::writePending(std::string& error) {
    if (_filePath.empty()) {
        error = "there is no data folder";
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(_filePath).parent_path();
    std::error_code ec;
    // The error_code overloads report trouble through ec instead of throwing, which matters
    // because the destructor also comes through here.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            error = "cannot make the folder \"" + parent.string() + "\": " + ec.message();
            return false;
        }
    }
    // Cleared so that an older error is not reported as the cause of this one.
    errno = 0;
    // Append mode puts every write at the end and creates a missing file; the "+" allows the last
    // byte to be read.
    const File file(std::fopen(_filePath.c_str(), "a+b"));
    if (!file) {
        error = "cannot open it: " + reason(errno);
        return false;
    }
    if (endsInsideALine(file.get()) && !writeAll(file.get(), "\n")) {
        error = "cannot write: " + reason(errno);
        return false;
    }
    // One line at a time, so that a failure part way leaves no written line to be repeated.
    while (!_pending.empty()) {
        errno = 0;
        // A line cut short here stays queued. The next try ends the fragment with a line break and
        // writes the line again in full.
        if (!writeAll(file.get(), _pending.front() + "\n")) {
            error = "cannot write: " + reason(errno);
            return false;
        }
        _pending.pop_front();
    }
    return true;
}
