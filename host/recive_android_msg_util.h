// The receiver of the host layer's reward messages. The host addresses it by its scene object's
// name; it survives scene changes, and a copy made when its scene is entered again removes
// itself so the host keeps reaching the first one.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/object/reflect.h"

namespace host {

class ReciveAndroidMsgUtil : public ir::Behaviour {
    IR_COMPONENT(ReciveAndroidMsgUtil)
public:
    // Handler of custom reward amounts; nothing in the game sets it.
    std::function<void(int)> rewardAct;

    static ReciveAndroidMsgUtil* Instance(ir::World& world);

    void awake() override;
    // Runs the reward callback registered with the reporter under `rewardType`.
    void GetAndroidMsg(const std::string& rewardType);
    // Reads the amount after the last 'm' of the text and hands it to rewardAct.
    void CustomReward(const std::string& rewardType);

    // Forgets the cached receiver and the scene mark (a fresh program start; tests).
    static void resetForTests();

    static void reflect(ir::Reflector<ReciveAndroidMsgUtil>& r);

private:
    static ir::Handle<ReciveAndroidMsgUtil> instance;
    static std::optional<std::string> mark;
};

// The amount of a custom reward text: everything after its last 'm' (the whole text when it has
// none) read as a signed 32-bit decimal integer. Empty when the amount text is empty; the
// reason is set when it is not such an integer.
struct RewardAmount {
    enum class Status { Ok, Missing, Malformed } status = Status::Missing;
    int value = 0;
};
RewardAmount parseRewardAmount(std::string_view text);

}  // namespace host
