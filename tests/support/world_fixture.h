// A fresh world per test, with captured log lines and event lines, driven by a fixed frame time.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"

namespace ir::test {

constexpr double kFrame = 1.0 / 60.0;

class WorldTest : public ::testing::Test {
protected:
    WorldTest();
    ~WorldTest() override;

    // Runs `frames` frames of kFrame.
    void step(int frames = 1) { world.runFrames(frames, kFrame); }
    // Runs frames of kFrame until the scaled clock advanced by `seconds`.
    void runFor(double seconds) { world.runFor(seconds, kFrame); }
    // Steps frames until `done` holds, sleeping a millisecond between frames so background work
    // (scene files parsed on another thread) gets wall-clock time. False when it never held.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000);

    LogCapture logs;
    EventCapture events;
    World world;
};

}  // namespace ir::test
