// A world with the host bridge's components registered, the services installed and a loopback
// host layer that has the host class (tests that need no host class put the null bridge back).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/recive_android_msg_util.h"
#include "host/register.h"
#include "host/send_msg_android_util.h"
#include "platform/services/host_bridge.h"
#include "platform/services/host_messages.h"
#include "platform/services/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
using namespace ::host;

// The loopback host, also for other fixtures that talk to the host: the reporter's and the
// receiver's shared state and the queued host messages start and end empty.
inline std::shared_ptr<LoopbackHostBridge> connectLoopbackHost() {
    SendMsgAndroidUtil::resetForTests();
    ReciveAndroidMsgUtil::resetForTests();
    auto host = std::make_shared<LoopbackHostBridge>(std::vector<std::string>{SendMsgAndroidUtil::JavaClassStr});
    setHostBridge(host);
    discardHostMessages();
    return host;
}
inline void disconnectHost() {
    setHostBridge(nullptr);
    SendMsgAndroidUtil::resetForTests();
    ReciveAndroidMsgUtil::resetForTests();
    discardHostMessages();
}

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
