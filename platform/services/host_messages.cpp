// Host message hand-over; see host_messages.h.
#include "platform/services/host_messages.h"

#include <limits>
#include <mutex>

#include "platform/log/log.h"
#include "platform/log/utf.h"
#include "platform/object/reflect.h"
#include "platform/services/host_bridge.h"

namespace ir {

namespace {
std::mutex g_mutex;
std::vector<HostMessage> g_pending;
constexpr size_t kMaxPending = 4096;  // a flooding host cannot grow memory without bound

// Dropped messages are counted, not logged one by one: a host that floods the game with bad
// messages would otherwise fill the log and spend each frame writing it. The counts are logged
// as one line at most once per second of the game's unscaled clock.
struct Drops {
    size_t malformed = 0, overflow = 0, noObject = 0, noHostMethod = 0;
    std::string last;  // object and method of the latest one whose names could be quoted
    size_t total() const { return malformed + overflow + noObject + noHostMethod; }
};
Drops g_drops;  // guarded by g_mutex
double g_lastSummary = -std::numeric_limits<double>::infinity();

bool acceptableName(std::string_view name) {
    return !name.empty() && name.size() <= kHostNameLimit && isValidUtf8(name);
}

// One of the object's components declares `method` as callable by the host.
bool hasHostMethod(const Object& o, std::string_view method) {
    for (auto& c : o.components())
        if (c->classInfo().hostMethod(method)) return true;
    return false;
}

void countDrop(size_t Drops::*reason, std::string last = {}) {
    std::lock_guard lock(g_mutex);
    ++(g_drops.*reason);
    if (!last.empty()) g_drops.last = std::move(last);
}

void summariseDrops(double now) {
    Drops d;
    {
        std::lock_guard lock(g_mutex);
        if (g_drops.total() == 0) return;
        // A clock that went back belongs to a new world: its first drops are reported at once.
        if (now - g_lastSummary < 1.0 && now >= g_lastSummary) return;
        d = std::exchange(g_drops, Drops{});
        g_lastSummary = now;
    }
    std::string line = "host messages dropped: " + std::to_string(d.total()) + " (";
    bool first = true;
    auto part = [&](size_t n, const char* what) {
        if (!n) return;
        line += (first ? "" : ", ") + std::to_string(n) + " " + what;
        first = false;
    };
    part(d.malformed, "malformed");
    part(d.overflow, "over the pending limit");
    part(d.noObject, "to no active object");
    part(d.noHostMethod, "to no method the host may call");
    line += ")";
    if (!d.last.empty()) line += "; the last to " + d.last;
    logError(line);
}
}  // namespace

void deliverHostMessage(std::string_view objectName, std::string_view method, std::string_view text) {
    if (!acceptableName(objectName) || !acceptableName(method) || text.size() > kHostTextLimit ||
        !isValidUtf8(text)) {
        countDrop(&Drops::malformed);
        return;
    }
    std::lock_guard lock(g_mutex);
    if (g_pending.size() >= kMaxPending) {
        ++g_drops.overflow;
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

void discardHostMessages() {
    std::lock_guard lock(g_mutex);
    g_pending.clear();
    g_drops = Drops{};
    g_lastSummary = -std::numeric_limits<double>::infinity();
}

void relayHostMessages(World& world) {
    for (auto& m : takeHostMessages()) {
        Object* target = world.find(m.object);
        if (!target) {
            countDrop(&Drops::noObject, "'" + m.object + "'");
            continue;
        }
        if (!hasHostMethod(*target, m.method)) {
            countDrop(&Drops::noHostMethod, "'" + m.object + "' method '" + m.method + "'");
            continue;
        }
        world.queueHostMessage(std::move(m.object), std::move(m.method), std::move(m.text));
    }
    summariseDrops(world.time().unscaledTime);
}

}  // namespace ir
