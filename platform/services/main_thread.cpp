// Main-thread completions; see main_thread.h.
#include "platform/services/main_thread.h"

#include <mutex>
#include <vector>

#include "platform/log/log.h"
#include "platform/services/host_messages.h"

namespace ir {

namespace {
// Collects closures under a mutex and runs them when a frame begins, ahead of the relayed host
// messages.
std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
}  // namespace

void postToMainThread(std::function<void()> task) {
    std::lock_guard lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

void runMainThreadTasks() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock covers only the swap, so a running task can post another without deadlocking on
        // g_mutex.
        std::lock_guard lock(g_mutex);
        tasks.swap(g_tasks);
    }
    for (auto& t : tasks) {
        // A task that throws a std::exception does not stop those behind it.
        try {
            t();
        } catch (const std::exception& e) {
            logError(std::string("service completion failed: ") + e.what());
        }
    }
}

void ServicesPump::beginFrame() {
    runMainThreadTasks();
    relayHostMessages(m_world);
}

}  // namespace ir
