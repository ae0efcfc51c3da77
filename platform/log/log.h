// Log lines (info, warning, error) in UTF-8 to stderr and to sinks that tests and the event
// printer can read. The engine never aborts on bad data; it logs here and goes on.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "log", "warn", "error" (the event-line kinds)

void logInfo(std::string_view text);
void logWarning(std::string_view text);
void logError(std::string_view text);
void logLine(LogLevel level, std::string_view text);

// A sink receives every line after stderr. Returns an id for removeLogSink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Off by default in tests' captures; the executable turns stderr off for --events runs.
void setLogToStderr(bool on);

// Collects lines while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return m_lines; }
    // Number of lines at `level` that contain `fragment`.
    int count(LogLevel level, std::string_view fragment = {}) const;
    bool contains(std::string_view fragment) const;
    void clear() { m_lines.clear(); }

private:
    int m_id;
    std::vector<Line> m_lines;
};

}  // namespace ir
