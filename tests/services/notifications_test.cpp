// The desktop notification service: what is scheduled is kept with every property and its due
// time; scheduling the same identifier replaces it; cancelling removes it.
#include <sstream>

#include "tests/services/services_fixture.h"

namespace ir::test {
namespace {

// Schedules reminders and checks what the service keeps, replaces, removes and prints. This
// builder supplies a common reminder with identifier 1, first due after an hour and repeating
// daily; tests change single fields before scheduling. Due times are worked out from the test
// clock at the moment of scheduling, so moving the clock moves them.
LocalNotification reminder(const std::string& text) {
    LocalNotification n;
    n.id = 1;
    n.title = "Ironshift";
    n.text = text;
    n.delaySeconds = 3600;
    n.repeatSeconds = 86400;
    n.backgroundColor = {255, 68, 68, 255};
    return n;
}

class NotificationsTest : public ServicesTest {};

TEST_F(NotificationsTest, EveryPropertyAndTheDueTimeAreKept) {
    LocalNotification n = reminder("回来继续任务！🚓");
    // Vibration is on by default, so turning it off shows that the stored value is read back and
    // not the default.
    n.vibrate = false;
    n.largeIcon = "icon_big";
    notifications().scheduleRepeating(n);
    prefs().close();
    prefs().open(dir / "progress.db");  // read back from the file
    auto pending = notifications().pending();
    ASSERT_EQ(pending.size(), 1u);
    const auto& s = pending[0];
    EXPECT_EQ(s.n.id, 1);
    EXPECT_EQ(s.n.title, "Ironshift");
    EXPECT_EQ(s.n.text, "回来继续任务！🚓");
    EXPECT_EQ(s.scheduledAt, 1'700'000'000);
    // 1700000000 plus the delay of 3600 seconds.
    EXPECT_EQ(s.fireAt, 1'700'003'600);
    EXPECT_EQ(s.n.repeatSeconds, 86400);
    EXPECT_EQ(s.n.backgroundColor, (Rgba8{255, 68, 68, 255}));
    EXPECT_TRUE(s.n.sound);
    EXPECT_FALSE(s.n.vibrate);
    EXPECT_TRUE(s.n.lights);
    EXPECT_EQ(s.n.largeIcon, "icon_big");
}

TEST_F(NotificationsTest, CancelThenScheduleLeavesOneReminderDueFromTheLatestStart) {
    // Nothing is pending yet; cancelling must be harmless then, since the same pair of calls is
    // repeated below.
    notifications().cancel(1);
    notifications().scheduleRepeating(reminder("first"));
    setWallClockForTests(1'700'001'000);
    notifications().cancel(1);
    notifications().scheduleRepeating(reminder("second"));
    auto pending = notifications().pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].n.text, "second");
    // The clock stood at 1700001000 for the second call, plus 3600; the first due time,
    // 1700003600, must be gone.
    EXPECT_EQ(pending[0].fireAt, 1'700'004'600);
}

TEST_F(NotificationsTest, CancelRemovesOnlyItsIdentifier) {
    auto other = reminder("other");
    other.id = 2;
    notifications().scheduleRepeating(reminder("one"));
    notifications().scheduleRepeating(other);
    notifications().cancel(1);
    // An identifier that was never scheduled leaves the rest in place.
    notifications().cancel(99);
    auto pending = notifications().pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].n.id, 2);
}

TEST_F(NotificationsTest, PrintShowsEveryProperty) {
    notifications().scheduleRepeating(reminder("Come back"));
    std::ostringstream out;
    printNotifications(out);
    EXPECT_EQ(out.str(),
              "id=1 title=\"Ironshift\" text=\"Come back\" scheduled=2023-11-14T22:13:20Z "
              "due=2023-11-14T23:13:20Z repeat=86400s color=255,68,68,255 sound=on vibrate=on "
              "lights=on largeIcon=\"\"\n");
}

}  // namespace
}  // namespace ir::test
