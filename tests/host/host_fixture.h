// A world with the host bridge's components registered, the services installed and a loopback
// host layer that has the host class (tests that need no host class put the null bridge back).
#pragma once
#include <memory>

#include "host/recive_android_msg_util.h"
#include "host/register.h"
#include "host/send_msg_android_util.h"
#include "platform/services/register.h"
#include "tests/host/loopback_host.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

class HostTest : public WorldTest {
protected:
    HostTest() {
        registerHostClasses();
        installServices(world);
        host = connectLoopbackHost();
    }
    ~HostTest() override { disconnectHost(); }

    SendMsgAndroidUtil& addReporter(const char* name = "HostReporter") {
        return world.createObject(name).addComponent<SendMsgAndroidUtil>();
    }
    ReciveAndroidMsgUtil& addReceiver(const char* name = "AndroidMsgReceiver") {
        return world.createObject(name).addComponent<ReciveAndroidMsgUtil>();
    }

    std::shared_ptr<LoopbackHostBridge> host;
};

}  // namespace ir::test
