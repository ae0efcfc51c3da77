// Opening web addresses; see open_url.h.
#include "platform/services/open_url.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#endif

#include "platform/log/log.h"

#ifndef __EMSCRIPTEN__
// Checks web addresses, records the accepted ones and, when launching is enabled, hands them to
// the browser or to a separate opener program. openUrl checks first, then records and logs, then
// launches, so a refused address reaches neither the record nor the opener.
extern char** environ;
#endif

namespace ir {

namespace {
bool g_launch = false;
std::string g_opener = "xdg-open";
std::vector<std::string> g_opened;

// Only s is folded to lower case, so prefix must be given in lower case already.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// In the browser: a new tab that cannot reach back to the game's page.
void launch(const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
}
#else
// The desktop's opener, started directly (no shell), with the address as its only argument.
void launch(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With its standard streams on /dev/null, the opener neither reads the game's terminal nor
    // writes into its output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string prog = g_opener;
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so any nonzero value means no child was
    // started and there is nothing to wait for.
    if (rc != 0) {
        logWarning("could not start " + prog + " for " + url);
        return;
    }
    // The child must be waited for or it stays a zombie; a detached thread does that without
    // blocking the game.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
#endif
}  // namespace

bool isOpenableUrl(std::string_view url) {
    size_t rest;
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return false;
    if (url.size() == rest || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;  // spaces, controls and raw non-ASCII bytes
    }
    return true;
}

bool openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        std::string shown;
        // The logged text stops at 200 bytes and control characters become '?', so a refused
        // address cannot break up the log.
        for (char c : url.substr(0, 200)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        logError("refused to open a web address that is not http or https: " + shown);
        return false;
    }
    std::string u(url);
    g_opened.push_back(u);
    logInfo("open web address: " + u);
    if (g_launch) launch(u);
    // True means accepted; an opener that fails to start only logs a warning.
    return true;
}

void setLaunchUrls(bool launch) { g_launch = launch; }
void setUrlOpener(std::string program) { g_opener = program.empty() ? "xdg-open" : std::move(program); }
const std::vector<std::string>& openedUrls() { return g_opened; }
void clearOpenedUrls() { g_opened.clear(); }

}  // namespace ir
