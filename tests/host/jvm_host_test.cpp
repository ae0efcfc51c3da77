// The host bridge end to end against a real JVM and the stand-in host class: reports arrive
// with every character intact, the host's replies from its own threads reach the receiver by
// name, and a throwing host does not stop the game.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/jni_bridge.h"
#include "tests/host/java_host.h"
#include "tests/host/host_fixture.h"

namespace ir::test {
namespace {

#ifdef IR_TEST_HOST_CLASSPATH

// Each test asserts on the bridge first, because the start of the JVM can yield null, and the
// calls that follow would then have no Java side to check.
class JvmHostTest : public HostTest {
protected:
    // The base constructor has already connected the loopback host, and this replaces it; the base
    // destructor puts the null bridge back. The JVM outlives single tests, so the log is removed
    // first, or javaHostLines() could return lines from an earlier test.
    JvmHostTest() {
        std::filesystem::remove(javaHostLogFile());
        bridge = javaHostBridge();
        setHostBridge(bridge);
    }
    std::shared_ptr<HostBridge> bridge;
};

TEST_F(JvmHostTest, ReportsReachTheJavaHostWithEveryCharacterIntact) {
    ASSERT_NE(bridge, nullptr);
    addReporter();
    SendMsgAndroidUtil::Instance(world)->LoadScene("MainScene");
    SendMsgAndroidUtil::Instance(world)->ClickStartGameBtn();
    // The emoji is a surrogate pair in Java's UTF-16, and JNI's modified UTF-8 spells it in six
    // bytes where plain UTF-8 uses four, so an unconverted text would arrive damaged.
    SendMsgAndroidUtil::Instance(world)->ClickSelectBtn("任务确认😀");
    EXPECT_EQ(javaHostLines(), (std::vector<std::string>{"#created", "LoadMainScene", "StartGame",
                                                     "Click任务确认😀"}));
}

TEST_F(JvmHostTest, TheHostsRewardReplyRunsTheRegisteredCallback) {
    ASSERT_NE(bridge, nullptr);
    addReporter();
    addReceiver("AndroidMsgReceiver");
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++granted; });
    // Replies are queued and handed out at the next frame. One step is taken here, so the reply
    // has to be queued by then.
    step();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(logs.count(LogLevel::Info, "有参奖励发放!"), 1);

    std::vector<int> amounts;
    ReciveAndroidMsgUtil::Instance(world)->rewardAct = [&](int v) { amounts.push_back(v); };
    SendMsgAndroidUtil::Instance(world)->ClickSelectBtn("Grantm25");
    step();
    EXPECT_EQ(amounts, std::vector<int>{25});
    EXPECT_TRUE(logs.contains("自定义:25"));
}

TEST_F(JvmHostTest, TextsSentBackByTheHostKeepCharactersOutsideTheBasicPlane) {
    ASSERT_NE(bridge, nullptr);
    addReporter();
    addReceiver("AndroidMsgReceiver");
    SendMsgAndroidUtil::Instance(world)->ClickSelectBtn("Echo奖励😀x");
    step();
    // The text holds no lowercase m, so the receiver reads it whole as an amount and fails. The
    // error quotes it in full, which makes the round trip visible.
    EXPECT_EQ(logs.count(LogLevel::Error, "数量格式错误:ClickEcho奖励😀x"), 1);
}

TEST_F(JvmHostTest, AThrowingHostOrAReplyToNobodyIsLoggedAndPlayGoesOn) {
    ASSERT_NE(bridge, nullptr);
    addReporter();
    addReceiver("AndroidMsgReceiver");
    SendMsgAndroidUtil::Instance(world)->ClickSelectBtn("Throw");
    SendMsgAndroidUtil::Instance(world)->ClickSelectBtn("Lost");
    step();
    SendMsgAndroidUtil::Instance(world)->ClickHomeBtn();
    EXPECT_EQ(logs.count(LogLevel::Warning, "host refused ClickThrow"), 1);
    EXPECT_EQ(logs.count(LogLevel::Error, "1 to no active object); the last to 'NoSuchObject'"), 1);
    // A last line of HomeBtn shows that the same host object still takes calls after the
    // exception.
    EXPECT_EQ(javaHostLines().back(), "HomeBtn");
}

TEST_F(JvmHostTest, AnUnknownHostClassFailsCreationWithoutAPendingException) {
    ASSERT_NE(bridge, nullptr);
    std::string error;
    EXPECT_EQ(bridge->create("com.example.NoSuchHost", error), nullptr);
    EXPECT_NE(error.find("NoSuchHost"), std::string::npos);
    // A failed JNI class lookup leaves a Java exception pending, and further JNI calls are illegal
    // until it is cleared. The second create succeeds only if the first one cleaned up after
    // itself.
    EXPECT_NE(bridge->create(SendMsgAndroidUtil::JavaClassStr, error), nullptr);
}

#endif

// This stands outside the class path condition and so runs in builds without the Java host too. No
// fixture captures the log here, so the test makes its own LogCapture, and stderr output is
// switched back on at the end for later tests.
TEST(JvmBridgeStart, AMissingClassPathFolderIsRefused) {
    LogCapture logs;
    setLogToStderr(false);
    EXPECT_EQ(startDesktopJvmBridge("/nonexistent/ironshift-host-classes"), nullptr);
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
    setLogToStderr(true);
}

}  // namespace
}  // namespace ir::test
