// Runs the ironshift executable as a child process and collects what it printed and how it
// ended, for the tests that need a whole program (damaged stores, replays).
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ir::reliability {

struct GameRun {
    bool exited = false;  // false: killed by a signal (a crash)
    int status = -1;      // exit status when exited
    int signal = 0;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `asUser`: when above 0 and we are root, the child drops to that user id first, so file
// permissions bind it as they bind a player.
inline GameRun runGame(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                       int asUser = 0) {
    const auto outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    // Everything the child needs is made before the fork: it only opens, switches and execs.
    std::string exe = IRONSHIFT_EXE;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = outFile.string(), errPath = errFile.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (asUser > 0 && ::geteuid() == 0 && (::setgid(asUser) != 0 || ::setuid(asUser) != 0)) ::_exit(125);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    GameRun r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

}  // namespace ir::reliability
