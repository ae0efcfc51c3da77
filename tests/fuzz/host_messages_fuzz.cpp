// Messages from the host layer to the reward receiver, as the bridge hands them over: the first
// byte picks the method ("GetAndroidMsg", "CustomReward", or a name taken from the input), the
// rest is the text. They go through the same checks and queue as the bridge's, with a reporter
// holding one reward callback, and the amount parser must agree with a plain reading.

#include <charconv>

#include "host/recive_android_msg_util.h"
#include "host/register.h"
#include "host/send_msg_android_util.h"
#include "platform/loop/world.h"
#include "platform/services/host_bridge.h"
#include "platform/services/host_messages.h"
#include "platform/services/register.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
using namespace host;

struct HostWorld {
    ir::World world;
    int granted = 0;
    long long amounts = 0;
    HostWorld() {
        ir::fuzz::quietLog();
        registerHostClasses();
        ir::installServices(world);
        ir::setHostBridge(std::make_shared<ir::LoopbackHostBridge>(
            std::vector<std::string>{SendMsgAndroidUtil::JavaClassStr}));
        world.createObject("HostReporter").addComponent<SendMsgAndroidUtil>();
        world.createObject("AndroidMsgReceiver").addComponent<ReciveAndroidMsgUtil>();
        SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [this] { ++granted; });
        ReciveAndroidMsgUtil::Instance(world)->rewardAct = [this](int v) { amounts += v; };
        world.runFrames(1, 0.02);
        ir::takeHostMessages();
    }
};

// The amount a custom reward text should grant: the text after its last 'm', when it is a
// decimal int32 with one optional sign.
std::optional<int> plainAmount(std::string_view text) {
    size_t m = text.rfind('m');
    std::string_view d = m == std::string_view::npos ? text : text.substr(m + 1);
    const bool plus = !d.empty() && d[0] == '+';
    if (plus) d.remove_prefix(1);
    std::string_view digits = !plus && !d.empty() && d[0] == '-' ? d.substr(1) : d;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    if (ec != std::errc() || end != d.data() + d.size()) return std::nullopt;
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HostWorld* host = new HostWorld();
    if (size == 0) return 0;
    std::string_view text = ir::fuzz::asText(data + 1, size - 1);
    std::string method;
    switch (data[0] % 4) {
        case 0: method = "GetAndroidMsg"; break;
        case 1: method = "CustomReward"; break;
        case 2: {  // a method name of the host's own choosing, up to the first newline
            size_t nl = text.find('\n');
            method = std::string(text.substr(0, nl));
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            break;
        }
        default: method = "CustomReward"; break;
    }
    // Directly, as the receiver would run it, and through the bridge's queue.
    RewardAmount parsed = parseRewardAmount(text);
    std::optional<int> expected = plainAmount(text);
    if (expected.has_value() != (parsed.status == RewardAmount::Status::Ok)) __builtin_trap();
    if (expected && *expected != parsed.value) __builtin_trap();

    ir::deliverHostMessage(data[0] % 4 == 3 ? "HostReporter" : "AndroidMsgReceiver", method, text);
    ir::relayHostMessages(host->world);
    host->world.runFrames(1, 0.02);
    return 0;
}
