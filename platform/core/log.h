#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// The process-wide log. Lines go to stderr (at or above the threshold) and to every capture.
class Log {
public:
    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }

    // Lines below this level are not printed (captures still see every line).
    static void setPrintThreshold(LogLevel level);
    static LogLevel printThreshold();
};

struct LogLine {
    LogLevel level;
    std::string message;
};

// Records every line written while it lives. Captures nest; the innermost one also silences
// printing of the lines it records, so expected errors do not clutter test output.
class LogCapture {
public:
    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return _lines; }
    std::vector<std::string> messages(LogLevel level) const;
    std::vector<std::string> errors() const { return messages(LogLevel::Error); }
    bool contains(std::string_view text) const;
    int count(LogLevel level) const;
    void clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
    bool _silence;
};
