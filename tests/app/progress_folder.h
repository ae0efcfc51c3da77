// The set-up most of the executable's tests share: the game's classes registered, the log kept
// off stderr, and saved progress in a folder of the test's own, removed again afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/engine_setup.h"
#include "platform/log/log.h"
#include "platform/store/store.h"

namespace ironshift::test {

class ProgressFolderTest : public ::testing::Test {
protected:
    explicit ProgressFolderTest(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / ("ironshift-" + name + "-" + std::to_string(::getpid()))) {}
    void SetUp() override {
        ir::setLogToStderr(false);
        registerAllClasses();
        std::filesystem::remove_all(dir);
        ir::prefs().open(dir / "progress.db");
    }
    void TearDown() override {
        ir::prefs().close();
        std::filesystem::remove_all(dir);
        ir::setLogToStderr(true);
    }

    const std::filesystem::path dir;
};

}  // namespace ironshift::test
