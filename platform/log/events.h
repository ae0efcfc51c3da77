// Event lines: the observable story of a run (host reports, objective changes, scene changes,
// the outcome). The executable prints them with --events; tests read them through a capture.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

// kind is one word: "host", "objective", "scene", "gameover", ... ; text is free UTF-8.
void emitEvent(std::string_view kind, std::string_view text);

using EventSink = std::function<void(std::string_view kind, std::string_view text)>;
int addEventSink(EventSink sink);
void removeEventSink(int id);

class EventCapture {
public:
    EventCapture();
    ~EventCapture();
    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;
    struct Event {
        std::string kind, text;
    };
    const std::vector<Event>& events() const { return m_events; }
    std::vector<std::string> texts(std::string_view kind) const;
    void clear() { m_events.clear(); }

private:
    int m_id;
    std::vector<Event> m_events;
};

}  // namespace ir
