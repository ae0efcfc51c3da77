// The host reward receiver; see the header.
#include "host/recive_android_msg_util.h"

#include <charconv>

#include "host/send_msg_android_util.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"

using namespace ir;

namespace host {

// Turns text messages from the host into reward callbacks: one entry point looks the text up in
// the reporter's table, the other parses an amount from it for rewardAct. Two statics are shared
// by all copies of the component: a cached handle for lookups, and the scene name that decides in
// awake whether a new copy stays. Both outlive any single World, so the cache is checked again on
// each lookup.
Handle<ReciveAndroidMsgUtil> ReciveAndroidMsgUtil::instance;
// Unset until the first awake, which keeps "no receiver yet" distinct from every scene name.
std::optional<std::string> ReciveAndroidMsgUtil::mark;

namespace {
std::string activeSceneName(World& world) {
    SceneManager* sm = scenes(world);
    return sm ? sm->activeSceneName() : std::string();
}
}  // namespace

ReciveAndroidMsgUtil* ReciveAndroidMsgUtil::Instance(World& world) {
    ReciveAndroidMsgUtil* found = instance.get();
    // The cached receiver counts only while it exists, is not marked destroyed and belongs to this
    // world. Otherwise the search result replaces it, and a null result makes the next call search
    // again.
    if (!found || found->object().isDestroyed() || &found->world() != &world) {
        found = world.findObjectOfType<ReciveAndroidMsgUtil>();
        instance = found;
    }
    return found;
}

void ReciveAndroidMsgUtil::resetForTests() {
    instance.reset();
    mark.reset();
}

// A receiver made by an earlier entry of this scene survives already: this copy goes.
void ReciveAndroidMsgUtil::awake() {
    const std::string scene = activeSceneName(world());
    if (mark && *mark == scene)
        world().destroy(object());
    else
        world().surviveSceneChange(transform().root().object());
    mark = scene;
}

void ReciveAndroidMsgUtil::GetAndroidMsg(const std::string& rewardType) {
    SendMsgAndroidUtil* reporter = SendMsgAndroidUtil::Instance(world());
    if (reporter && reporter->actDict) {
        auto it = reporter->actDict->find(rewardType);
        if (it != reporter->actDict->end()) {
            // A copy: the callback may change the table or end the reporter.
            auto act = it->second;
            if (act) act();
            logInfo("有参奖励发放!");
            return;
        }
    }
    logError("参数异常或未注册Action:" + rewardType);
}

void ReciveAndroidMsgUtil::CustomReward(const std::string& rewardType) {
    const RewardAmount amount = parseRewardAmount(rewardType);
    if (amount.status == RewardAmount::Status::Missing) {
        logError("未添加数量");
        return;
    }
    // Not a decimal integer, or outside 32 bits: nothing is handed over.
    if (amount.status == RewardAmount::Status::Malformed) {
        logError("数量格式错误:" + rewardType);
        return;
    }
    // Zero is well formed but hands over nothing and logs nothing; negative amounts do reach
    // rewardAct.
    if (amount.value == 0) return;
    if (rewardAct) rewardAct(amount.value);
    logInfo("自定义:" + std::to_string(amount.value));
}

RewardAmount parseRewardAmount(std::string_view text) {
    // "gem25" and "m1m25" both give 25, and "25" is read whole; "gem" leaves no digits and stays
    // Missing.
    const size_t lastM = text.rfind('m');
    const std::string_view digits = lastM == std::string_view::npos ? text : text.substr(lastM + 1);
    RewardAmount out;
    if (digits.empty()) return out;
    // Set ahead of the checks so that each early return below reports Malformed with value 0.
    out.status = RewardAmount::Status::Malformed;
    // An optional sign, then decimal digits only; an explicit plus sign reads as usual.
    const bool plus = digits.front() == '+';
    // from_chars accepts a leading minus but not a plus, so the plus is cut off: "+7" is parsed as
    // "7", "-7" as it stands.
    const std::string_view number = plus ? digits.substr(1) : digits;
    // Testing plus first avoids calling front() on the empty rest of a lone "+". It also keeps the
    // minus in "+-7", which the digit loop then refuses.
    const std::string_view unsignedPart = !plus && number.front() == '-' ? number.substr(1) : number;
    if (unsignedPart.empty()) return out;
    for (char c : unsignedPart)
        if (c < '0' || c > '9') return out;
    int value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value, 10);
    // Catches overflow, which the digit loop cannot see: 2147483647 passes, 2147483648 is
    // Malformed.
    if (ec != std::errc() || end != number.data() + number.size()) return out;
    out.status = RewardAmount::Status::Ok;
    out.value = value;
    return out;
}

void ReciveAndroidMsgUtil::reflect(Reflector<ReciveAndroidMsgUtil>& r) {
    r.hostMethod("GetAndroidMsg", &ReciveAndroidMsgUtil::GetAndroidMsg)
        .hostMethod("CustomReward", &ReciveAndroidMsgUtil::CustomReward);
}

}  // namespace host
