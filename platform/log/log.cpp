// Log lines to stderr and registered sinks.
#include "platform/log/log.h"

#include <cstdio>
#include <mutex>

namespace ir {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "log";
        case LogLevel::Warning: return "warn";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, which is then named like Info.
    return "log";
}

void logLine(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::vector<LogSink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Printing under the lock keeps the order of lines on stderr the same for all threads. The
        // text is printed with an explicit length because a string_view need not end in a null.
        if (s.toStderr)
            std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    // Called from the copy with the lock released, so a sink may add or remove sinks. A sink that
    // logs is called again for its own line and needs a condition that ends this.
    for (auto& sink : sinks) sink(level, text);
}

void logInfo(std::string_view text) { logLine(LogLevel::Info, text); }
void logWarning(std::string_view text) { logLine(LogLevel::Warning, text); }
void logError(std::string_view text) { logLine(LogLevel::Error, text); }

int addLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Ids start at 1, which leaves negative values free for a caller to mean no sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void setLogToStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().toStderr = on;
}

LogCapture::LogCapture() {
    m_id = addLogSink([this](LogLevel level, std::string_view text) {
        m_lines.push_back({level, std::string(text)});
    });
}
LogCapture::~LogCapture() { removeLogSink(m_id); }

// An empty fragment is found in every text, so the default argument counts all lines of the level.
int LogCapture::count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (auto& l : m_lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (auto& l : m_lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace ir
