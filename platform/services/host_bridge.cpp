// The null and loopback host bridges, and the hand-over of host messages to the main thread.
#include "platform/services/host_bridge.h"

#include "platform/log/log.h"

namespace ir {

namespace {
std::shared_ptr<HostBridge>& bridgeSlot() {
    // A static inside the function is made on first use, so setting a bridge works even while
    // other globals are still being initialised.
    static std::shared_ptr<HostBridge> slot;
    return slot;
}
}  // namespace

// The reference gives no ownership. Replacing the bridge can destroy the old one, so don't keep
// the reference across a call to setHostBridge.
HostBridge& hostBridge() {
    static NullHostBridge nullBridge;
    auto& slot = bridgeSlot();
    return slot ? *slot : static_cast<HostBridge&>(nullBridge);
}

void setHostBridge(std::shared_ptr<HostBridge> bridge) { bridgeSlot() = std::move(bridge); }

std::shared_ptr<HostObject> NullHostBridge::create(std::string_view, std::string& error) {
    error = "no host layer";
    return nullptr;
}

class LoopbackHostBridge::Obj final : public HostObject {
public:
    // Holds a plain reference to the bridge that made it, so the bridge must outlive its objects.
    Obj(LoopbackHostBridge& owner, int id) : m_owner(owner), m_id(id) {}
    bool callVoid(std::string_view method, std::string_view text, std::string& error) override {
        if (!m_owner.failCalls.empty()) {
            error = m_owner.failCalls;
            return false;
        }
        m_owner.m_calls.push_back({m_id, std::string(method), std::string(text)});
        // The handler gets a reference into m_calls. Another recorded call or clear() can
        // invalidate it, so a handler doing either must copy what it needs first.
        if (m_owner.onCall) m_owner.onCall(m_owner.m_calls.back());
        return true;
    }

private:
    LoopbackHostBridge& m_owner;
    int m_id;
};

LoopbackHostBridge::LoopbackHostBridge(std::vector<std::string> classes) : m_classes(std::move(classes)) {}

std::shared_ptr<HostObject> LoopbackHostBridge::create(std::string_view className, std::string& error) {
    for (auto& c : m_classes)
        if (c == className) return std::make_shared<Obj>(*this, ++m_created);
    error = "class not found: " + std::string(className);
    return nullptr;
}

std::vector<std::string> LoopbackHostBridge::texts(std::string_view method) const {
    std::vector<std::string> out;
    for (auto& c : m_calls)
        if (c.method == method) out.push_back(c.text);
    return out;
}

}  // namespace ir
