// The desktop notification service; see notifications.h.
#include "platform/services/notifications.h"

#include <atomic>
#include <ctime>

#include "platform/log/log.h"
#include "platform/services/service_db.h"

namespace ir {

namespace {
// Keeps scheduled notifications as database rows and turns them back into structs for the listing;
// nothing here delivers one or advances its due time. The process-wide service is created on first
// use or set from outside. Scheduling takes its time from a wall clock that can be pinned, and the
// listing prints those times as UTC text.
std::shared_ptr<NotificationService>& slot() {
    static std::shared_ptr<NotificationService> s;
    return s;
}
std::string& productNameSlot() {
    static std::string name = "Ironshift";
    return name;
}
// Zero means not pinned, so the clock cannot be pinned to the epoch itself.
std::atomic<int64_t> g_pinnedClock{0};
}  // namespace

NotificationService& notifications() {
    auto& s = slot();
    if (!s) s = std::make_shared<DesktopNotificationService>();
    return *s;
}

// Setting null brings the desktop service back on the next notifications() call.
void setNotificationService(std::shared_ptr<NotificationService> service) { slot() = std::move(service); }

const std::string& productName() { return productNameSlot(); }
void setProductName(std::string name) { productNameSlot() = std::move(name); }

int64_t wallClockSeconds() {
    int64_t pinned = g_pinnedClock.load();
    return pinned ? pinned : int64_t(std::time(nullptr));
}
void setWallClockForTests(int64_t secondsOrZero) { g_pinnedClock = secondsOrZero; }

std::string isoTime(int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's tm instead of a shared buffer and ignores the local time zone:
    // 86400 gives 1970-01-02T00:00:00Z.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void DesktopNotificationService::cancel(int id) {
    svcdb::exec("DELETE FROM notifications WHERE id = ?", {int64_t(id)});
}

void DesktopNotificationService::scheduleRepeating(const LocalNotification& n) {
    // The clock is read once so that both stored times share one base. With now = 1000 and a delay
    // of 60 the row holds 1000 and 1060, and pending() gets 60 back by subtraction.
    const int64_t now = wallClockSeconds();
    svcdb::exec(
        "INSERT OR REPLACE INTO notifications(id, title, body, scheduled_at, fire_at, repeat_seconds,"
        " color_r, color_g, color_b, color_a, sound, vibrate, lights, large_icon)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t(n.id), n.title, n.text, now, now + n.delaySeconds, n.repeatSeconds,
         int64_t(n.backgroundColor.r), int64_t(n.backgroundColor.g), int64_t(n.backgroundColor.b),
         int64_t(n.backgroundColor.a), int64_t(n.sound), int64_t(n.vibrate), int64_t(n.lights),
         n.largeIcon});
}

std::vector<ScheduledNotification> DesktopNotificationService::pending() const {
    std::vector<ScheduledNotification> out;
    // The indexes r[0] to r[13] below follow this column order; change both together.
    for (auto& r : svcdb::query(
             "SELECT id, title, body, scheduled_at, fire_at, repeat_seconds, color_r, color_g,"
             " color_b, color_a, sound, vibrate, lights, large_icon FROM notifications ORDER BY id")) {
        ScheduledNotification s;
        s.n.id = int(svcdb::asInt(r[0]));
        s.n.title = svcdb::asText(r[1]);
        s.n.text = svcdb::asText(r[2]);
        s.scheduledAt = svcdb::asInt(r[3]);
        s.fireAt = svcdb::asInt(r[4]);
        s.n.delaySeconds = s.fireAt - s.scheduledAt;
        s.n.repeatSeconds = svcdb::asInt(r[5]);
        s.n.backgroundColor = {uint8_t(svcdb::asInt(r[6])), uint8_t(svcdb::asInt(r[7])),
                               uint8_t(svcdb::asInt(r[8])), uint8_t(svcdb::asInt(r[9]))};
        s.n.sound = svcdb::asInt(r[10]) != 0;
        s.n.vibrate = svcdb::asInt(r[11]) != 0;
        s.n.lights = svcdb::asInt(r[12]) != 0;
        s.n.largeIcon = svcdb::asText(r[13]);
        out.push_back(std::move(s));
    }
    return out;
}

void printNotifications(std::ostream& out) {
    // Asks the current service rather than the table, so a replacement set from outside is what
    // gets listed.
    auto list = notifications().pending();
    if (list.empty()) out << "(no notifications)\n";
    for (auto& s : list) {
        const auto& n = s.n;
        // The colour channels are cast to int because a uint8_t would print as a character, 65 as
        // "A".
        out << "id=" << n.id << " title=\"" << n.title << "\" text=\"" << n.text
            << "\" scheduled=" << isoTime(s.scheduledAt) << " due=" << isoTime(s.fireAt)
            << " repeat=" << n.repeatSeconds << "s color=" << int(n.backgroundColor.r) << ','
            << int(n.backgroundColor.g) << ',' << int(n.backgroundColor.b) << ','
            << int(n.backgroundColor.a) << " sound=" << (n.sound ? "on" : "off")
            << " vibrate=" << (n.vibrate ? "on" : "off") << " lights=" << (n.lights ? "on" : "off")
            << " largeIcon=\"" << n.largeIcon << "\"\n";
    }
}

}  // namespace ir
