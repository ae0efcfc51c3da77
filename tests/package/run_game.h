// Runs a command line through the shell and collects its output and exit status.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace ir::test {

struct RunResult {
    int status = -1;  // the exit status, -1 when the process did not exit normally
    std::string out;  // stdout and stderr together
};

inline RunResult runShell(const std::string& cmd) {
    RunResult r;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen((cmd + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) r.out.append(buf.data(), n);
    int status = pclose(p.release());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace ir::test
