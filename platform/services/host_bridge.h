// The bridge to objects of the host layer (on phones, Java objects supplied by the host
// application): create an object of a named class, call one of its methods with one text, and
// deliver the host's messages to named scene objects on the main thread.
//
// Backends: the null bridge (no host layer: every creation fails), the loopback bridge (records
// every object and call in memory, for tests and headless runs) and the JNI bridge (a real JVM on
// the desktop, the app's VM on phones; see jni_bridge.h).
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

class World;

// One object of the host layer. Calls are made on the main thread.
class HostObject {
public:
    virtual ~HostObject() = default;
    // Calls an instance method that takes one text and returns nothing. False (with a reason in
    // `error`) when the call could not be made or the host threw.
    virtual bool callVoid(std::string_view method, std::string_view text, std::string& error) = 0;
};

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Creates an object of `className` with its constructor that takes no arguments; nullptr with
    // a reason in `error` when there is no such class or the constructor failed.
    virtual std::shared_ptr<HostObject> create(std::string_view className, std::string& error) = 0;
};

// The process's bridge: the null bridge until one is set. Main thread only.
HostBridge& hostBridge();
// Replaces the bridge; nullptr puts the null bridge back.
void setHostBridge(std::shared_ptr<HostBridge> bridge);

// No host layer: every creation fails with "no host layer".
class NullHostBridge final : public HostBridge {
public:
    std::shared_ptr<HostObject> create(std::string_view className, std::string& error) override;
};

// An in-memory host layer: creation succeeds for the classes it was told about, and every
// creation and call is recorded. Tests reach the recorded texts through calls().
class LoopbackHostBridge final : public HostBridge {
public:
    struct Call {
        int object;  // 1 for the first object created, 2 for the next, ...
        std::string method, text;
    };
    explicit LoopbackHostBridge(std::vector<std::string> classes = {});
    std::shared_ptr<HostObject> create(std::string_view className, std::string& error) override;

    int createdCount() const { return m_created; }
    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<std::string> texts(std::string_view method = "invoke") const;
    void clear() { m_calls.clear(); }
    // Runs after every recorded call, for a host that answers (e.g. grants a reward).
    std::function<void(const Call&)> onCall;
    // When set, calls fail with this reason instead of being recorded.
    std::string failCalls;

private:
    class Obj;
    std::vector<std::string> m_classes;
    int m_created = 0;
    std::vector<Call> m_calls;
};

// A message from the host to a named scene object: one of its components' methods by name,
// with one text. Thread-safe; the services' frame hook of the running world hands it to that
// world on the main thread, for its next delayed-call phase. Names that are empty, too long or
// not valid UTF-8 are logged and dropped here; an unknown object or method is logged and
// dropped at delivery.
void deliverHostMessage(std::string_view objectName, std::string_view method, std::string_view text);

}  // namespace ir
