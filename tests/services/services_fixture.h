// A world with the services installed and the saved-progress store on a file of the test's own,
// so what the services keep can be read back from the database itself.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/services/host_messages.h"
#include "platform/services/leaderboard.h"
#include "platform/services/main_thread.h"
#include "platform/services/network.h"
#include "platform/services/notifications.h"
#include "platform/services/open_url.h"
#include "platform/services/register.h"
#include "platform/store/store.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

class ServicesTest : public WorldTest {
protected:
    ServicesTest() {
        installServices(world);
        dir = std::filesystem::temp_directory_path() /
              ("ironshift-services-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        prefs().open(dir / "progress.db");
        setGameServices(nullptr);
        setNotificationService(nullptr);
        setNetworkOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        setWallClockForTests(1'700'000'000);
        clearOpenedUrls();
        runMainThreadTasks();
    }
    ~ServicesTest() override {
        runMainThreadTasks();
        setNetworkOverride(std::nullopt);
        setWallClockForTests(0);
        setGameServices(nullptr);
        setNotificationService(nullptr);
        prefs().close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

}  // namespace ir::test
