// The null and loopback host bridges, and the hand-over of host messages to the main thread.
#include "platform/services/host_bridge.h"

#include "platform/log/log.h"

namespace ir {

namespace {
std::shared_ptr<HostBridge>& bridgeSlot() {
    static std::shared_ptr<HostBridge> slot;
    return slot;
}
}  // namespace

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
    Obj(LoopbackHostBridge& owner, int id) : m_owner(owner), m_id(id) {}
    bool callVoid(std::string_view method, std::string_view text, std::string& error) override {
        if (!m_owner.failCalls.empty()) {
            error = m_owner.failCalls;
            return false;
        }
        m_owner.m_calls.push_back({m_id, std::string(method), std::string(text)});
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

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else return false;
        if (i + len > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr uint32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minFor[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace ir
