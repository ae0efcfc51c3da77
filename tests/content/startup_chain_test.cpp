// The start-up scenes of the build list lead to the main menu on their own, and the
// leaderboard's two scene buttons lead back into that chain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <sys/wait.h>

#include "platform/services/notifications.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

namespace fs = std::filesystem;

TEST(StartUpChain, TheFirstSceneReachesTheMainMenuHeadless) {
    fs::path save = fs::temp_directory_path() / ("ironshift-chain-" + std::to_string(::getpid()));
    std::string cmd = "IRONSHIFT_CONTENT=" + contentRoot().string() + " " + IRONSHIFT_EXE +
                      " --headless --events --seconds 10 --offline --save-dir " + save.string() + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
    int status = pclose(p.release());
    fs::remove_all(save);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    std::vector<std::string> scenesSeen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string time, kind, name;
        if (words >> time >> kind >> name && kind == "scene") scenesSeen.push_back(name);
    }
    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"Splash", "Consent", "Notification", "MainMenu"})) << out;
}

class LeaderBoardScene : public ContentTest {
protected:
    // Taps a button of the leaderboard and runs until the main menu is up (or 10 s pass).
    std::vector<std::string> leaveBy(const std::string& button) {
        EXPECT_TRUE(openScene("LeaderBoard"));
        events.clear();
        EXPECT_TRUE(ui(world)->tap("/LeaderBoardCanvas/" + button)) << button;
        stepUntil([&] { return sm->activeSceneName() == "MainMenu"; });
        return events.texts("scene");
    }
};

TEST_F(LeaderBoardScene, ContinueGoesThroughTheConsentScreen) {
    EXPECT_EQ(leaveBy("ContinueButton"), (std::vector<std::string>{"Consent", "Notification", "MainMenu"}));
    EXPECT_EQ(sm->buildIndexOf("Consent"), 1);
}

TEST_F(LeaderBoardScene, ReminderButtonGoesToTheNotificationScene) {
    EXPECT_EQ(leaveBy("ReminderButton"), (std::vector<std::string>{"Notification", "MainMenu"}));
    EXPECT_EQ(sm->buildIndexOf("Notification"), 3);
}

}  // namespace
}  // namespace ir::test
