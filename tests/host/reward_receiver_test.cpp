// The host reward receiver: reward callbacks by key, custom amounts, host messages by object
// name, and the single receiver that survives scene changes.
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/scene/scene.h"
#include "tests/host/host_fixture.h"

namespace ir::test {
namespace {

class RewardReceiverTest : public HostTest {};

// The callback stays in the table after it ran, so a repeated message grants the reward again.
TEST_F(RewardReceiverTest, ARegisteredRewardRunsItsCallbackOnEveryMessage) {
    addReporter();
    auto& receiver = addReceiver();
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++granted; });
    receiver.GetAndroidMsg("RewardCoins");
    receiver.GetAndroidMsg("RewardCoins");
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(logs.count(LogLevel::Info, "有参奖励发放!"), 2);
}

// The receiver finds callbacks through the current reporter. No reporter, a reporter with an unset
// table and a table without the key all end in the same error, hence one line for RewardCoins and
// two for RewardGems.
TEST_F(RewardReceiverTest, AnUnregisteredKeyIsAnErrorWithTheKey) {
    auto& receiver = addReceiver();
    receiver.GetAndroidMsg("RewardCoins");  // no reporter at all
    addReporter();
    receiver.GetAndroidMsg("RewardGems");   // a reporter without a table
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [] {});
    receiver.GetAndroidMsg("RewardGems");   // a table without that key
    EXPECT_EQ(logs.count(LogLevel::Error, "参数异常或未注册Action:RewardCoins"), 1);
    EXPECT_EQ(logs.count(LogLevel::Error, "参数异常或未注册Action:RewardGems"), 2);
}

// Registration depends on the host object, not just on the reporter. A message with the right key
// therefore still finds no callback.
TEST_F(RewardReceiverTest, WatchAdWithoutHostObjectLeavesTheRewardUnregistered) {
    setHostBridge(nullptr);
    addReporter();
    auto& receiver = addReceiver();
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++granted; });
    receiver.GetAndroidMsg("RewardCoins");
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(logs.count(LogLevel::Error, "参数异常或未注册Action:RewardCoins"), 1);
}

// The amount is what follows the last lowercase m, or the whole text if there is none: "Coinsm-12"
// gives "-12" and so -12, and "mm7" gives 7. It takes one optional sign and ASCII digits to the
// very end, with no spaces, and must fit a 32-bit int. An empty amount has an error of its own,
// apart from the one for a malformed amount.
TEST_F(RewardReceiverTest, CustomRewardReadsTheAmountAfterTheLastLowercaseM) {
    struct Case {
        const char* text;
        bool handedOver;
        int amount;
        const char* log;  // the line logged, or nullptr for none
    };
    // The pairs around 2147483647 and -2147483648 sit on the limits of int: the limit itself is
    // handed over and one step beyond is a format error, not a wrapped number. Zero, also written
    // as -0, is dropped without a handler call or a log line.
    const Case cases[] = {
        {"Rewardm25", true, 25, "自定义:25"},
        {"25", true, 25, "自定义:25"},
        {"mm7", true, 7, "自定义:7"},
        {"Coinsm-12", true, -12, "自定义:-12"},
        {"m+8", true, 8, "自定义:8"},
        {"m2147483647", true, 2147483647, "自定义:2147483647"},
        {"m-2147483648", true, -2147483648, "自定义:-2147483648"},
        {"xM5", false, 0, "数量格式错误:xM5"},  // an uppercase M is not the separator
        {"m0", false, 0, nullptr},
        {"m-0", false, 0, nullptr},
        {"", false, 0, "未添加数量"},
        {"Rewardm", false, 0, "未添加数量"},
        {"m2147483648", false, 0, "数量格式错误:m2147483648"},
        {"m-2147483649", false, 0, "数量格式错误:m-2147483649"},
        {"m12x", false, 0, "数量格式错误:m12x"},
        {"m 5", false, 0, "数量格式错误:m 5"},
        {"m5 ", false, 0, "数量格式错误:m5 "},
        {"m-", false, 0, "数量格式错误:m-"},
        {"m+", false, 0, "数量格式错误:m+"},
        {"m+-5", false, 0, "数量格式错误:m+-5"},
        {"m--5", false, 0, "数量格式错误:m--5"},
        {"m0x10", false, 0, "数量格式错误:m0x10"},
        {"m１２", false, 0, "数量格式错误:m１２"},  // full-width digits are not decimal digits here
    };
    auto& receiver = addReceiver();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        logs.clear();
        std::vector<int> got;
        // The handler holds this pass's list by reference, so it has to be set anew for each case.
        receiver.rewardAct = [&](int v) { got.push_back(v); };
        receiver.CustomReward(c.text);
        EXPECT_EQ(got, c.handedOver ? std::vector<int>{c.amount} : std::vector<int>{});
        if (c.log) {
            ASSERT_EQ(logs.lines().size(), 1u);
            EXPECT_EQ(logs.lines()[0].text, c.log);
            // An amount handed over is logged as Info and a refused one as Error, so the level
            // must agree with handedOver.
            EXPECT_EQ(logs.lines()[0].level, c.handedOver ? LogLevel::Info : LogLevel::Error);
        } else {
            EXPECT_TRUE(logs.lines().empty());
        }
    }
}

// rewardAct is unset here. The amount is still parsed and logged, and the missing handler is not
// called.
TEST_F(RewardReceiverTest, CustomRewardWithoutAHandlerOnlyLogs) {
    auto& receiver = addReceiver();
    receiver.CustomReward("Goldm40");
    EXPECT_TRUE(logs.contains("自定义:40"));
}

TEST_F(RewardReceiverTest, HostMessagesReachTheNamedObjectOnTheNextFrame) {
    addReporter();
    addReceiver("AndroidMsgReceiver");
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++granted; });
    deliverHostMessage("AndroidMsgReceiver", "GetAndroidMsg", "RewardCoins");
    EXPECT_EQ(granted, 0) << "never inside the sender's call";
    step();
    EXPECT_EQ(granted, 1);
}

// The eight messages fall into three groups. "Nobody" matches no active object and "NoSuchMethod"
// no callable method. The other six are malformed: an empty method name, an empty object name, two
// texts with invalid UTF-8, a name one byte over its limit and a text one byte over its limit.
TEST_F(RewardReceiverTest, BadHostMessagesAreLoggedAndDropped) {
    auto& receiver = addReceiver("AndroidMsgReceiver");
    int handed = 0;
    receiver.rewardAct = [&](int) { ++handed; };
    deliverHostMessage("Nobody", "CustomReward", "m5");
    deliverHostMessage("AndroidMsgReceiver", "NoSuchMethod", "m5");
    deliverHostMessage("AndroidMsgReceiver", "", "m5");
    deliverHostMessage("", "CustomReward", "m5");
    deliverHostMessage("AndroidMsgReceiver", "CustomReward", std::string("m5\xff", 3));
    // The bytes C0 B5 are a two-byte spelling of the digit 5. A lax decoder would read "m5" and
    // hand over 5, so the form has to be refused before the amount is parsed.
    deliverHostMessage("AndroidMsgReceiver", "CustomReward", std::string("m\xc0\xb5", 3));  // overlong
    deliverHostMessage(std::string(kHostNameLimit + 1, 'A'), "CustomReward", "m5");
    deliverHostMessage("AndroidMsgReceiver", "CustomReward", "m" + std::string(kHostTextLimit, '1'));
    // The second frame shows that the summary is not repeated once the drops have been reported.
    step(2);
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(logs.count(LogLevel::Error, "host message"), 1) << "one summary line, not one per message";
    EXPECT_TRUE(logs.contains("host messages dropped: 8 (6 malformed, 1 to no active object, "
                              "1 to no method the host may call)"));
}

// A component that stands for the rest of the game: text methods the host must not reach.
class DirectorProbe : public Behaviour {
    IR_COMPONENT(DirectorProbe)
public:
    int wins = 0;
    void GameWinDelay(const std::string&) { ++wins; }
    // Reflection makes the method callable by name for the game's own messages. It does not open
    // it to the host.
    static void reflect(Reflector<DirectorProbe>& r) { r.method("GameWinDelay", &DirectorProbe::GameWinDelay); }
};

TEST_F(RewardReceiverTest, TheHostReachesOnlyTheReceiversOwnHostMethods) {
    // The fixture registers the host bridge's components, so the probe's class has to be added
    // here.
    registerClass<DirectorProbe>();
    auto& director = world.createObject("GameManager").addComponent<DirectorProbe>();
    auto& receiver = addReceiver("AndroidMsgReceiver");
    // This probe sits on the receiver's own object, so a message naming that object finds it and
    // must be turned down because of the method alone.
    auto& besideReceiver = receiver.object().addComponent<DirectorProbe>();
    int handed = 0;
    receiver.rewardAct = [&](int v) { handed += v; };
    deliverHostMessage("GameManager", "GameWinDelay", "");
    deliverHostMessage("AndroidMsgReceiver", "GameWinDelay", "");
    deliverHostMessage("AndroidMsgReceiver", "CustomReward", "m5");
    step();
    EXPECT_EQ(director.wins, 0);
    EXPECT_EQ(besideReceiver.wins, 0);
    // The valid message was queued behind two refused ones and still arrives in the same frame.
    EXPECT_EQ(handed, 5);
    // Both refusals, on the director's object and on the receiver's, fall under the same reason in
    // the summary.
    EXPECT_TRUE(logs.contains("2 to no method the host may call"));
    // The game's own messages by name still reach every method.
    world.queueMessage("GameManager", "GameWinDelay", "");
    step();
    EXPECT_EQ(director.wins, 1);
}

TEST_F(RewardReceiverTest, AFloodOfRefusedMessagesLogsOneLinePerSecond) {
    registerClass<DirectorProbe>();
    auto& director = world.createObject("GameManager").addComponent<DirectorProbe>();
    // Nine frames of 1/8 s, each after 1000 refused messages: the first frame's drops are logged
    // at once, the next eight frames' together when a second has passed.
    for (int frame = 0; frame < 9; ++frame) {
        for (int i = 0; i < 1000; ++i) deliverHostMessage("GameManager", "GameWinDelay", "");
        // The step of 0.125 is exact in binary, so eight of them add up to exactly one second. The
        // first frame logs its 1000 drops; frames two to nine gather 8 x 1000, and the ninth comes
        // a full second after the first line and logs 8000.
        world.step(0.125);
    }
    EXPECT_EQ(director.wins, 0);
    EXPECT_EQ(logs.count(LogLevel::Error, "host messages dropped"), 2);
    EXPECT_TRUE(logs.contains("host messages dropped: 1000 ("));
    EXPECT_TRUE(logs.contains("host messages dropped: 8000 ("));
}

// The reporter's object bears the receiver's usual name, so the object is found and the refusal is
// about the method. An empty event list shows that ClickPauseBtn did not run.
TEST_F(RewardReceiverTest, AHostMessageToAMethodTakingANumberIsRefused) {
    // The reporter's bool methods cannot be reached with a text by the host.
    auto& reporter = addReporter("AndroidMsgReceiver");
    (void)reporter;
    deliverHostMessage("AndroidMsgReceiver", "ClickPauseBtn", "true");
    step();
    EXPECT_TRUE(events.texts("host").empty());
    EXPECT_EQ(logs.count(LogLevel::Error, "1 to no method the host may call"), 1);
}

TEST_F(RewardReceiverTest, MessagesFromManyThreadsAllArriveOnTheMainThread) {
    auto& receiver = addReceiver("AndroidMsgReceiver");
    const auto mainThread = std::this_thread::get_id();
    int handed = 0, offThread = 0;
    // The counters are plain ints without a lock, which is fine only as long as the handler runs
    // on the main thread. The comparison adds 1 for each call made on another thread.
    receiver.rewardAct = [&](int v) {
        handed += v;
        offThread += std::this_thread::get_id() != mainThread;
    };
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([] {
            for (int i = 0; i < 100; ++i) deliverHostMessage("AndroidMsgReceiver", "CustomReward", "Coinm1");
        });
    // The senders are joined before the step, so the 4 x 100 messages are queued when the frame
    // hands them out, and each adds 1.
    for (auto& t : senders) t.join();
    step();
    EXPECT_EQ(handed, 400);
    EXPECT_EQ(offThread, 0);
}

// Of 5000 messages 4096 fit the queue and the remaining 904 are counted as dropped. The amount 0
// makes the accepted ones silent, so they add no log lines of their own.
TEST_F(RewardReceiverTest, AFloodOfHostMessagesIsBounded) {
    addReceiver("AndroidMsgReceiver");
    for (int i = 0; i < 5000; ++i) deliverHostMessage("AndroidMsgReceiver", "CustomReward", "m0");
    step();
    EXPECT_EQ(logs.count(LogLevel::Error, "904 over the pending limit"), 1);
    // The step has emptied the queue, so nothing is left over for a later frame.
    EXPECT_EQ(takeHostMessages().size(), 0u);
}

// Two scenes in a content folder of the test's own, each with a reporter; "Menu" also holds
// the receiver.
class ReceiverSceneTest : public HostTest {
protected:
    ReceiverSceneTest() {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() /
               ("ironshift-host-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        write("scenes/Menu.json", R"({"objects": [
            {"name": "HostReporter", "components": [{"type": "SendMsgAndroidUtil"}]},
            {"name": "AndroidMsgReceiver", "components": [{"type": "ReciveAndroidMsgUtil"}]}]})");
        write("scenes/Play.json", R"({"objects": [
            {"name": "HostReporter", "components": [{"type": "SendMsgAndroidUtil"}]}]})");
        // The content root is shared beyond this fixture, so the earlier value is saved before it
        // is replaced and the destructor puts it back.
        previousRoot = contentRoot();
        setContentRoot(root);
        sm = &world.addSubsystem(std::make_unique<SceneManager>(world));
        // Scenes are loaded by name, and their paths are relative to the content root set above.
        sm->setBuildList({{"Menu", "scenes/Menu.json"}, {"Play", "scenes/Play.json"}});
    }
    ~ReceiverSceneTest() override {
        setContentRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // scene is loaded from it.
    void write(const char* file, const char* text) { std::ofstream(root / file) << text; }
    int receivers() { return int(world.findObjectsOfType<ReciveAndroidMsgUtil>().size()); }

    std::filesystem::path root, previousRoot;
    SceneManager* sm = nullptr;
};

// Play has no receiver of its own, so a count of one after the first change means that the Menu's
// receiver was carried over. Entering Menu again builds a second one from the scene file, and that
// copy must be the one to go.
TEST_F(ReceiverSceneTest, TheFirstReceiverSurvivesAndALaterCopyOfItsSceneRemovesItself) {
    ASSERT_TRUE(sm->loadSceneNow("Menu"));
    ReciveAndroidMsgUtil* first = ReciveAndroidMsgUtil::Instance(world);
    ASSERT_NE(first, nullptr);
    Handle<ReciveAndroidMsgUtil> kept = first;

    ASSERT_TRUE(sm->loadSceneNow("Play"));
    step();
    EXPECT_EQ(kept.get(), first) << "kept across the scene change";
    EXPECT_EQ(receivers(), 1);

    ASSERT_TRUE(sm->loadSceneNow("Menu"));
    // The copy's removal is checked after a frame, not straight after the load.
    step();
    EXPECT_EQ(kept.get(), first) << "the copy made by the second entry went, not the first";
    EXPECT_EQ(receivers(), 1);
    EXPECT_EQ(ReciveAndroidMsgUtil::Instance(world), first);
}

// The callback table belongs to the reporter, which is replaced with its scene, while the receiver
// lives on. The late reply therefore still reaches the receiver but finds no callback under its
// key.
TEST_F(ReceiverSceneTest, AfterASceneChangeTheNewReporterGetsANewHostObjectAndAnEmptyTable) {
    ASSERT_TRUE(sm->loadSceneNow("Menu"));
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++granted; });
    ASSERT_TRUE(sm->loadSceneNow("Play"));
    step();
    SendMsgAndroidUtil::Instance(world)->ClickStartGameBtn();
    // One object was made by the lookup in Menu and one by the lookup of Play's reporter.
    EXPECT_EQ(host->createdCount(), 2) << "the host class's constructor runs again";
    deliverHostMessage("AndroidMsgReceiver", "GetAndroidMsg", "RewardCoins");
    step();
    EXPECT_EQ(granted, 0) << "the table went with the menu's reporter";
    EXPECT_EQ(logs.count(LogLevel::Error, "参数异常或未注册Action:RewardCoins"), 1);
}

}  // namespace
}  // namespace ir::test
