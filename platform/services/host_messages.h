// Host messages on their way to the main thread: any thread posts (deliverHostMessage), the
// services' frame hook takes them at the start of a frame, checks that the named object exists
// and that one of its components declares the method as callable by the host
// (Reflector::hostMethod), and hands the good ones to the world's message queue (run at that
// frame's delayed-call phase). Every other message is dropped and counted; the counts go to the
// log as one line at most once a second.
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
// Forgets posted messages and uncounted drops (a fresh start; tests).
void discardHostMessages();
// Main thread: hands every posted message that reaches a host method to the world, and logs
// the drop counts when a second has passed since the last such line.
void relayHostMessages(World& world);

}  // namespace ir
