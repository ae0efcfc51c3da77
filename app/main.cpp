// ironshift: the game, windowed or headless.
#include <cstdio>
#include <exception>

#include "app/options.h"
#include "app/session.h"

// Turns the arguments into an exit status. A usage error wins over help and version, which print
// and end before a session is started; otherwise runSession supplies the status, and a standard
// exception that escapes it becomes 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ironshift::ParseResult parsed = ironshift::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ironshift: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(ironshift::helpText(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts(ironshift::versionText());
        return 0;
    }
    try {
        return ironshift::runSession(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ironshift: internal failure: %s\n", e.what());
        return 1;
    }
}
