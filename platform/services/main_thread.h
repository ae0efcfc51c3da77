// Completions of platform services (sign-in, score reports) run on the engine's main thread at
// the start of the next frame, as a phone's services answer later, never inside the request.
#pragma once
#include <functional>

#include "platform/loop/world.h"

namespace ir {

// Thread-safe. Runs `task` on the main thread at the start of the next frame of a world that
// has the services installed.
void postToMainThread(std::function<void()> task);
// Main thread: runs every task posted so far (tasks posted meanwhile wait for the next call).
void runMainThreadTasks();

// The services' frame hook: completions and host messages, at the start of every frame.
class ServicesPump final : public Subsystem {
public:
    explicit ServicesPump(World& world) : m_world(world) {}
    void beginFrame() override;

private:
    World& m_world;
};

}  // namespace ir
