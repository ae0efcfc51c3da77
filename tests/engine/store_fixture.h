// A scratch folder for saved-progress tests, the log captured, and helpers that run a piece of
// a test in a child process (a second copy of the game, a process that is killed, one with
// other rights or limits).
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/store/store.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        setLogToStderr(false);
        dir = std::filesystem::temp_directory_path() / ("ironshift-store-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        file = dir / "progress.db";
    }
    ~StoreTest() override {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
        setLogToStderr(true);
    }
    int damagedCopies() {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir))
            n += e.path().filename().string().find(".damaged-") != std::string::npos &&
                 e.path().extension() != ".db-wal";
        return n;
    }
    // Runs `body` in a child process and returns its exit status (-1: killed by a signal).
    static int inChild(const std::function<int()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    LogCapture logs;
    std::filesystem::path dir, file;
};

}  // namespace ir::test
