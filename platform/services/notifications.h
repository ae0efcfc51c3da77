// Local notifications: cancel one by identifier, schedule a repeating one. The desktop service
// keeps every scheduled notification, with all its properties and its due time, in the
// saved-progress database (table notifications), where --print-notifications lists them.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ir {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct LocalNotification {
    int id = 0;
    std::string title, text;
    int64_t delaySeconds = 0;   // first delivery, after scheduling
    int64_t repeatSeconds = 0;  // then every this many seconds
    Rgba8 backgroundColor;
    bool sound = true, vibrate = true, lights = true;
    std::string largeIcon;      // empty: none
};

struct ScheduledNotification {
    LocalNotification n;
    int64_t scheduledAt = 0;  // seconds since 1970 (UTC)
    int64_t fireAt = 0;       // first delivery, seconds since 1970 (UTC)
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void cancel(int id) = 0;
    // Replaces a pending notification with the same identifier.
    virtual void scheduleRepeating(const LocalNotification& n) = 0;
    virtual std::vector<ScheduledNotification> pending() const = 0;
};

// The process's service: the desktop (database) service unless one was set.
NotificationService& notifications();
void setNotificationService(std::shared_ptr<NotificationService> service);

class DesktopNotificationService final : public NotificationService {
public:
    void cancel(int id) override;
    void scheduleRepeating(const LocalNotification& n) override;
    std::vector<ScheduledNotification> pending() const override;
};

// One line per pending notification with every property.
void printNotifications(std::ostream& out);

// The application's product name, as the platform reports it (the notification title).
const std::string& productName();
void setProductName(std::string name);

// Seconds since 1970 (UTC); tests may pin it.
int64_t wallClockSeconds();
void setWallClockForTests(int64_t secondsOrZero);
// Seconds since 1970 as ISO 8601 UTC text ("2026-01-31T12:00:00Z"), as the listings print it.
std::string isoTime(int64_t seconds);

}  // namespace ir
