// Host message hand-over; see host_messages.h.
#include "platform/services/host_messages.h"

#include <mutex>

#include "platform/log/log.h"
#include "platform/object/reflect.h"
#include "platform/services/host_bridge.h"

namespace ir {

namespace {
std::mutex g_mutex;
std::vector<HostMessage> g_pending;
constexpr size_t kMaxPending = 4096;  // a flooding host cannot grow memory without bound

bool acceptableName(std::string_view name) {
    return !name.empty() && name.size() <= kHostNameLimit && isValidUtf8(name);
}

// The object must be active and one of its components must declare the method with a text
// argument (or none), as the host's messages always carry one text.
bool hasTextMethod(const Object& o, std::string_view method) {
    for (auto& c : o.components())
        if (const MethodInfo* m = c->classInfo().findMethod(method))
            if (m->arg == ArgKind::Text || m->arg == ArgKind::None) return true;
    return false;
}
}  // namespace

void deliverHostMessage(std::string_view objectName, std::string_view method, std::string_view text) {
    if (!acceptableName(objectName) || !acceptableName(method) || text.size() > kHostTextLimit ||
        !isValidUtf8(text)) {
        logError("host message dropped: malformed object name, method or text");
        return;
    }
    std::lock_guard lock(g_mutex);
    if (g_pending.size() >= kMaxPending) {
        logError("host message dropped: too many pending messages");
        return;
    }
    g_pending.push_back({std::string(objectName), std::string(method), std::string(text)});
}

std::vector<HostMessage> takeHostMessages() {
    std::lock_guard lock(g_mutex);
    std::vector<HostMessage> out;
    out.swap(g_pending);
    return out;
}

void relayHostMessages(World& world) {
    for (auto& m : takeHostMessages()) {
        Object* target = world.find(m.object);
        if (!target) {
            logError("host message to unknown object '" + m.object + "' dropped");
            continue;
        }
        if (!hasTextMethod(*target, m.method)) {
            logError("host message names unknown method '" + m.method + "' on '" + m.object +
                     "'; dropped");
            continue;
        }
        world.queueMessage(std::move(m.object), std::move(m.method), std::move(m.text));
    }
}

}  // namespace ir
