// The menu and the host layer end to end over a real JVM: the Java host hears the menu start
// and the level launch, and its reward reply reaches the receiver and runs the callback.
#include "tests/frontend/menu_fixture.h"
#include "tests/host/java_host.h"

namespace ir::test {
namespace {

#ifdef IR_TEST_HOST_CLASSPATH

class MenuJavaHostTest : public MenuTest {
protected:
    MenuJavaHostTest() {
        std::filesystem::remove(javaHostLogFile());
        setHostBridge(javaHostBridge());
    }
};

TEST_F(MenuJavaHostTest, TheHostHearsTheMenuAndTheLaunchAndItsRewardReachesTheReceiver) {
    ASSERT_NE(javaHostBridge(), nullptr);
    addScene("GamePlay", emptyScene());
    world.createObject("AndroidMsgReceiver").addComponent<ReciveAndroidMsgUtil>();
    buildMenu();
    int granted = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("DoubleCoins", [&] { ++granted; });
    step();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(logs.count(LogLevel::Info, "有参奖励发放!"), 1);

    menu->EnableLevelSelectionScreen();
    menu->OpenSelectedLevel(1);
    EXPECT_EQ(javaHostLines(), (std::vector<std::string>{"#created", "LoadMainScene", "RewardDoubleCoins",
                                                          "OpenSelectLevelPanel", "StartGame"}));
}

#endif

}  // namespace
}  // namespace ir::test
