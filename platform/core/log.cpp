#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace {
LogLevel g_threshold = LogLevel::Info;
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    bool silenced = false;
    for (LogCapture* c : captures()) {
        c->_lines.push_back(LogLine{level, std::string(message)});
        silenced = silenced || c->_silence;
    }
    if (silenced || level < g_threshold) return;
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

void Log::setPrintThreshold(LogLevel level) {
    g_threshold = level;
}
LogLevel Log::printThreshold() {
    return g_threshold;
}

LogCapture::LogCapture(bool silence) : _silence(silence) {
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<std::string> LogCapture::messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : _lines)
        if (l.level == level) out.push_back(l.message);
    return out;
}

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& l) { return l.message.find(text) != std::string::npos; });
}

int LogCapture::count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) { return l.level == level; }));
}
