// Host messages on their way to the main thread: any thread posts (deliverHostMessage), the
// services' frame hook takes them at the start of a frame, checks that the named object and
// method exist, and hands the good ones to the world's message queue (run at that frame's
// delayed-call phase).
#pragma once
#include <string>
#include <string_view>
#include <vector>


#include "platform/loop/world.h"

namespace ir {

// Longest object or method name, and longest text, that a host message may carry.
inline constexpr size_t kHostNameLimit = 256;
inline constexpr size_t kHostTextLimit = 64 * 1024;

struct HostMessage {
    std::string object, method, text;
};
// Messages posted and not yet relayed.
std::vector<HostMessage> takeHostMessages();
// Main thread: hands every posted message whose object and method exist to the world.
void relayHostMessages(World& world);

}  // namespace ir
