/*
 * Keeps numbered log files of recent runs in one folder and leaves a crash report beside them.
 * Starting shifts the old files up by one, opens a fresh one fed by a log sink, deals with a
 * report from the previous run, and only then installs the signal handler. The open stream and the
 * sink's id sit in one static state that starting, the sink and stopping share.
 */
#include "platform/log/diagnostics.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/log/log.h"

namespace ir {
namespace fs = std::filesystem;

namespace {
constexpr const char* kLogName = "ironshift";
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

fs::path numbered(const fs::path& dir, int n) {
    return dir / (n == 0 ? std::string(kLogName) + ".log" : std::string(kLogName) + "." + std::to_string(n) + ".log");
}

struct LogFileState {
    std::ofstream out;
    int sink = -1;
};
LogFileState& logFile() {
    static LogFileState s;
    return s;
}

// The crash report's path, made before any crash: the handler may only call async-signal-safe
// functions, so it cannot build strings.
char g_crashPath[4096] = {};

void writeAll(int fd, const char* text) { (void)!::write(fd, text, std::strlen(text)); }

void onCrash(int sig) {
    int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        writeAll(fd, "ironshift crashed: ");
        writeAll(fd, sig == SIGSEGV ? "segmentation fault" : sig == SIGABRT ? "abort"
                     : sig == SIGFPE ? "arithmetic error" : sig == SIGILL ? "illegal instruction" : "bus error");
        writeAll(fd, "\nbacktrace:\n");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        ::close(fd);
    }
    // With the default action back, the signal raised again ends the process with its usual status
    // instead of entering this handler once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

bool crashHandlerInstalls() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

fs::path defaultStateDir() {
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) return fs::path(s) / "ironshift";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "state" / "ironshift";
    return {};
}

void rotateLogFiles(const fs::path& dir, int keep) {
    std::error_code ec;
    fs::remove(numbered(dir, keep - 1), ec);
    // Works from the oldest down so that each target name is free. With keep 3, ironshift.2.log is
    // removed, .1 becomes .2, and ironshift.log becomes .1.
    for (int n = keep - 2; n >= 0; --n)
        if (fs::exists(numbered(dir, n), ec)) fs::rename(numbered(dir, n), numbered(dir, n + 1), ec);
}

std::string startDiagnostics(const fs::path& dir, int keep) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    rotateLogFiles(dir, keep);
    LogFileState& f = logFile();
    f.out.open(numbered(dir, 0), std::ios::out | std::ios::trunc);
    // Without a log file the function ends here: an old report stays unread and no handler is
    // installed.
    if (!f.out) {
        logWarning("diagnostics: cannot write a log file in " + dir.string());
        return {};
    }
    f.sink = addLogSink([](LogLevel level, std::string_view text) {
        logFile().out << logLevelName(level) << ' ' << text << '\n';
        logFile().out.flush();  // the lines before a crash are the ones that matter
    });

    std::string told;
    const fs::path crash = dir / "crash.txt";
    if (fs::exists(crash, ec)) {
        const fs::path seen = dir / "crash.previous.txt";
        fs::rename(crash, seen, ec);
        told = "The game stopped unexpectedly last time. A report is in " + seen.string();
        // The sink is already registered, so this warning also lands in the new log file.
        logWarning(told);
    }
    const std::string path = crash.string();
    // The path must leave room for its terminating null, which the copy includes: 4095 bytes at
    // most.
    if (crashHandlerInstalls() && path.size() < sizeof(g_crashPath)) {
        std::memcpy(g_crashPath, path.c_str(), path.size() + 1);
        for (int sig : kCrashSignals) std::signal(sig, onCrash);
    }
    return told;
}

void stopDiagnostics() {
    LogFileState& f = logFile();
    // Removed before the stream closes, so that later log lines are not sent to a closed file.
    if (f.sink >= 0) removeLogSink(f.sink);
    f.sink = -1;
    f.out.close();
    if (crashHandlerInstalls())
        for (int sig : kCrashSignals) std::signal(sig, SIG_DFL);
}

}  // namespace ir
