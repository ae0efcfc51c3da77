// A loopback host layer that has the host class, for fixtures that talk to the host: the
// reporter's and the receiver's shared state and the queued host messages start and end empty.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/recive_android_msg_util.h"
#include "host/send_msg_android_util.h"
#include "platform/services/host_bridge.h"
#include "platform/services/host_messages.h"

namespace ir::test {

inline std::shared_ptr<LoopbackHostBridge> connectLoopbackHost() {
    SendMsgAndroidUtil::resetForTests();
    ReciveAndroidMsgUtil::resetForTests();
    auto host = std::make_shared<LoopbackHostBridge>(std::vector<std::string>{SendMsgAndroidUtil::JavaClassStr});
    setHostBridge(host);
    takeHostMessages();
    return host;
}

// Puts the null bridge back and clears what the test left behind.
inline void disconnectHost() {
    setHostBridge(nullptr);
    SendMsgAndroidUtil::resetForTests();
    ReciveAndroidMsgUtil::resetForTests();
    takeHostMessages();
}

}  // namespace ir::test
