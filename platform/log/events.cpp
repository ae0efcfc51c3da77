// Event-line fan-out to registered sinks.
#include "platform/log/events.h"

#include <mutex>

namespace ir {
namespace {
struct EventState {
    std::mutex mutex;
    std::vector<std::pair<int, EventSink>> sinks;
    int nextId = 1;
};
EventState& state() {
    static EventState s;
    return s;
}
}  // namespace

void emitEvent(std::string_view kind, std::string_view text) {
    // The sinks are copied under the lock and called outside it, so a sink may emit an event or
    // add and remove sinks without blocking on the mutex. Such a change takes effect from the next
    // event.
    std::vector<EventSink> sinks;
    {
        std::lock_guard lock(state().mutex);
        for (auto& [id, sink] : state().sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(kind, text);
}

int addEventSink(EventSink sink) {
    std::lock_guard lock(state().mutex);
    // Ids count up and are not reused, so removing an id twice does nothing.
    int id = state().nextId++;
    state().sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeEventSink(int id) {
    std::lock_guard lock(state().mutex);
    std::erase_if(state().sinks, [id](auto& p) { return p.first == id; });
}

EventCapture::EventCapture() {
    // The sink holds this object's address, so the object must stay in place until its destructor
    // removes the sink.
    m_id = addEventSink([this](std::string_view kind, std::string_view text) {
        m_events.push_back({std::string(kind), std::string(text)});
    });
}
EventCapture::~EventCapture() { removeEventSink(m_id); }

std::vector<std::string> EventCapture::texts(std::string_view kind) const {
    std::vector<std::string> out;
    for (auto& e : m_events)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

}  // namespace ir
