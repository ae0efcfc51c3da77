// The start-up scenes: the timed hand-off, the consent screen and the daily reminder.
#include <set>

#include "frontend/startup_scenes.h"
#include "platform/loop/random.h"
#include "platform/services/notifications.h"
#include "platform/services/open_url.h"
#include "tests/frontend/frontend_fixture.h"

namespace ir::test {
using namespace ::frontend;
namespace {

// Counts how often its object was deactivated (the consent dialog's hiding).
class DisableProbe : public Behaviour {
    IR_COMPONENT(DisableProbe)
public:
    // Static, so the count outlives the dialog object, which is gone with its scene by the time a
    // test reads it. Nothing here resets it; a test zeroes it before measuring.
    static inline int disabled = 0;
    void onDisable() override { ++disabled; }
    static void reflect(Reflector<DisableProbe>&) {}
};

// Counts how often it was built and how often it came to life (a scene read ahead is only built).
class BuiltProbe : public Behaviour {
    IR_COMPONENT(BuiltProbe)
public:
    static inline int built = 0, enabled = 0;
    BuiltProbe() { ++built; }
    void onEnable() override { ++enabled; }
    static void reflect(Reflector<BuiltProbe>&) {}
};

// The order of the addScene calls gives the build indices the tests rely on: Splash is 0, Next 1,
// Third 2, and a scene added inside a test becomes 3. Inserting one earlier shifts them all.
class StartupTest : public FrontendTest {
protected:
    StartupTest() {
        addScene("Splash", emptyScene());
        addScene("Next", R"({"objects": [{"name": "NextSceneRoot"}]})");
        addScene("Third", R"({"objects": [{"name": "ThirdSceneRoot"}]})");
        setNotificationService(std::make_shared<DesktopNotificationService>());
        // A fixed wall clock lets the reminder test compare the fire time exactly.
        setWallClockForTests(1'700'000'000);
        clearOpenedUrls();
    }
    ~StartupTest() override {
        // Cancelled while the service installed by the constructor is still set; the reset to null
        // has to come last.
        for (int id : {1, 2}) notifications().cancel(id);
        setWallClockForTests(0);
        setNotificationService(nullptr);
    }
};

TEST_F(StartupTest, StartNextSceneWaitsSixSecondsThenLoadsBuildIndexOne) {
    ASSERT_TRUE(sm->loadSceneNow("Splash"));
    auto& hand = world.createObject("Splash").addComponent<StartNextScene>();
    // Nothing was assigned to the component, so these two checks pin its own defaults.
    EXPECT_EQ(hand.mNextScene, 1);
    EXPECT_FLOAT_EQ(hand.mPlaySceneInSeconds, 6);
    // The two runs bracket the six seconds: 5.9 is still short, 5.9 + 0.2 = 6.1 is past.
    runFor(5.9);
    EXPECT_EQ(sm->activeSceneName(), "Splash");
    runFor(0.2);
    EXPECT_EQ(sm->activeSceneName(), "Next");
}

TEST_F(StartupTest, StartNextSceneFollowsTheSceneValuesAndTheTimeScale) {
    ASSERT_TRUE(sm->loadSceneNow("Splash"));
    auto& hand = world.createObject("Splash").addComponent<StartNextScene>();
    hand.mNextScene = 2;
    hand.mPlaySceneInSeconds = 1;
    step();
    world.setTimeScale(0);
    // With a time scale of 0 these 120 frames add nothing to the one-second wait, so the hand-off
    // must count scaled time, not frames.
    step(120);
    EXPECT_EQ(sm->activeSceneName(), "Splash") << "a paused clock holds the hand-off";
    world.setTimeScale(1);
    runFor(1.1);
    EXPECT_EQ(sm->activeSceneName(), "Third");
}

TEST_F(StartupTest, StartNextSceneReadsALaterSceneAheadAfterItsFirstFrameWithoutStartingIt) {
    // Registered before the scene is read, because the scene text names the class only by its
    // string.
    registerClass<BuiltProbe>();
    addScene("Menu", R"({"objects": [{"name": "MenuRoot", "components": [{"type": "BuiltProbe"}]}]})");
    ASSERT_TRUE(sm->loadSceneNow("Splash"));
    auto& hand = world.createObject("Splash").addComponent<StartNextScene>();
    hand.mNextScene = 3;
    hand.mPlaySceneInSeconds = 1;
    hand.mPrepareScene = 3;
    // Zeroed before the first step, so whatever is built from here on comes from the read-ahead.
    BuiltProbe::built = BuiltProbe::enabled = 0;
    step();
    EXPECT_EQ(BuiltProbe::built, 0) << "not before the scene's own first frame";
    step();
    EXPECT_EQ(BuiltProbe::built, 1);
    EXPECT_EQ(BuiltProbe::enabled, 0);
    EXPECT_EQ(world.find("MenuRoot"), nullptr) << "what was read ahead is not kept in the world";
    EXPECT_EQ(sm->activeSceneName(), "Splash");
    runFor(1.1);
    EXPECT_EQ(sm->activeSceneName(), "Menu");
    EXPECT_EQ(BuiltProbe::enabled, 1);
}

TEST_F(StartupTest, ABuildIndexToPrepareOutsideTheListIsToldAndTheHandOffStillHappens) {
    ASSERT_TRUE(sm->loadSceneNow("Splash"));
    auto& hand = world.createObject("Splash").addComponent<StartNextScene>();
    hand.mPlaySceneInSeconds = 0.5f;
    // Only indices 0 to 2 exist here. mNextScene keeps its default of 1, so the hand-off should
    // still reach Next.
    hand.mPrepareScene = 9;
    runFor(0.6);
    // Exactly one line although 0.6 seconds spans many frames: the failed read-ahead is not
    // retried every frame.
    EXPECT_EQ(logs.count(LogLevel::Error, "no scene with build index 9"), 1);
    EXPECT_EQ(sm->activeSceneName(), "Next");
}

TEST_F(StartupTest, TheConsentSceneMovesOnWithoutAnyButton) {
    ASSERT_TRUE(sm->loadSceneNow("Splash"));
    world.createObject("Consent").addComponent<ConsentScript>();
    step(2);
    EXPECT_EQ(sm->activeSceneName(), "Next");
    // Moving on by itself must not count as an answer, so no key is written.
    EXPECT_FALSE(prefs().hasKey("IsFirsttime"));
}

TEST_F(StartupTest, AcceptStoresConsentDeclineDoesNotAndBothLoadTheNextScene) {
    // The component is disabled so that its start-up load does not run: only the buttons act.
    addScene("Consent", R"({"objects": [
        {"id": "consent", "name": "Consent", "components": [
            {"type": "ConsentScript", "enabled": false, "NextSceneIndex": 2, "dialog": "@dialog"}]},
        {"id": "dialog", "name": "Dialog", "components": [{"type": "DisableProbe"}]}]})");
    registerClass<DisableProbe>();
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "decline");
        // Without this the 1 stored by the accept pass would still be there in the decline pass.
        prefs().deleteAll();
        ASSERT_TRUE(sm->loadSceneNow("Consent"));
        DisableProbe::disabled = 0;
        // Looked up anew in each pass, since loading the next scene removes the object; the
        // pointer must not be used after the button call.
        auto* consent = world.find("Consent")->getComponent<ConsentScript>();
        accept ? consent->Yes() : consent->No();  // between frames the load happens at once
        EXPECT_EQ(DisableProbe::disabled, 1) << "the dialog was hidden before the scene went";
        EXPECT_EQ(sm->activeSceneName(), "Third");
        EXPECT_EQ(world.find("Dialog"), nullptr);
        EXPECT_EQ(prefs().getInt("IsFirsttime"), accept ? 1 : 0);
        // getInt gives 0 for a missing key too, so only hasKey tells "never written" from a stored
        // 0.
        EXPECT_EQ(prefs().hasKey("IsFirsttime"), accept);
    }
}

TEST_F(StartupTest, PolicyLinksOpenOnlyWebAddresses) {
    // Left dormant and never stepped, so the start-up load stays out of the way and only the two
    // link methods act.
    auto& consent = world.createDormantObject("Consent").addComponent<ConsentScript>();
    consent.PrivacyPolicyLink = "https://example.org/privacy";
    consent.TermConditionsLink = "file:///etc/passwd";
    consent.openPrivacyPolicy();
    consent.openTermPolicy();
    EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(logs.count(LogLevel::Error, "refused"), 1);
}

TEST_F(StartupTest, StartingTheNotificationSceneTwiceLeavesOneReminderFromTheLatestStart) {
    const std::vector<std::string> texts = {"机器人在等你！", "Come back, officer"};
    auto start = [&] {
        // Created dormant so the texts are in place before the script starts; bringToLife followed
        // by a step then runs it.
        Object& o = world.createDormantObject("Reminder");
        o.addComponent<NotificationScript>().Notifications = texts;
        world.bringToLife(o);
        step();
        world.destroy(o);
        step();
    };
    start();
    setWallClockForTests(1'700'001'800);  // half an hour later
    start();
    auto pending = notifications().pending();
    ASSERT_EQ(pending.size(), 1u);
    const auto& s = pending[0];
    EXPECT_EQ(s.n.id, 1);
    // The first start would fire at 1'700'003'600, the second at 1'700'005'400. Only the later
    // time may remain, one hour after the latest start.
    EXPECT_EQ(s.fireAt, 1'700'001'800 + 3600);
    EXPECT_EQ(s.n.repeatSeconds, 86400);
    EXPECT_EQ(s.n.title, productName());
    EXPECT_TRUE(s.n.text == texts[0] || s.n.text == texts[1]) << s.n.text;
    EXPECT_EQ(s.n.backgroundColor, (Rgba8{255, 68, 68, 255}));
    EXPECT_TRUE(s.n.sound && s.n.vibrate && s.n.lights);
    EXPECT_EQ(s.n.largeIcon, "");
}

TEST_F(StartupTest, TheReminderTextIsPickedFromEveryEntry) {
    const std::vector<std::string> texts = {"a", "b", "c"};
    std::set<std::string> seen;
    // A fixed seed makes the picks repeatable. With even odds, 60 draws would miss one of three
    // texts less than once in a billion runs.
    Random::seed(7);
    for (int i = 0; i < 60; ++i) {
        Object& o = world.createDormantObject("Reminder");
        o.addComponent<NotificationScript>().Notifications = texts;
        world.bringToLife(o);
        step();
        // Each start replaces the previous reminder, so entry 0 is this round's pick; at() throws
        // if nothing was scheduled.
        seen.insert(notifications().pending().at(0).n.text);
        world.destroy(o);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(StartupTest, ASingleTextIsAlwaysShownAndAnEmptyListSchedulesNothing) {
    Object& one = world.createDormantObject("Reminder");
    one.addComponent<NotificationScript>().Notifications = {"only this"};
    world.bringToLife(one);
    step();
    EXPECT_EQ(notifications().pending().at(0).n.text, "only this");

    // The reminder from the first half is still pending here, which is what lets the empty list
    // prove the cancelling.
    Object& none = world.createDormantObject("Empty");
    none.addComponent<NotificationScript>();
    world.bringToLife(none);
    step();
    EXPECT_TRUE(notifications().pending().empty()) << "the old reminder is cancelled, no new one";
    EXPECT_EQ(logs.count(LogLevel::Error, "no reminder texts"), 1);
}

}  // namespace
}  // namespace ir::test
