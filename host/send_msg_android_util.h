// The game's only channel to the host layer: every report is one call of the host object's
// "invoke" with one text (the event name). Also holds the reward callbacks that the reward
// receiver runs when the host grants a reward. One reporter per reporting scene; it is not kept
// across scene changes, but the host object is.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/object/reflect.h"

namespace ir {
class HostObject;
}

namespace host {

class SendMsgAndroidUtil : public ir::Behaviour {
    IR_COMPONENT(SendMsgAndroidUtil)
public:
    static constexpr const char* JavaClassStr = "com.android.boot.relay.AndroidHelper";
    static constexpr const char* methodNameStr = "invoke";

    // Reward callbacks by reward key ("Reward" + ad type). Absent until the first registration on
    // this reporter; lost with the reporter.
    std::optional<std::map<std::string, std::function<void()>>> actDict;

    // The reporter of the world's current scene, or nullptr. May create a new host object
    // (see .cpp).
    static SendMsgAndroidUtil* Instance(ir::World& world);

    void ClickOpenSettingBtn(bool isOpen);
    void ClickStartGameBtn();
    void ClickPauseBtn(bool isPause);
    void ClickContinueGameBtn();
    void ClickQuitCurrentGameBtn();
    void GameOver();
    void GameOver(const std::string& state);
    void ClickRestartGameBtn();
    void ClickExitGameBtn();
    void ClickReturnBtn();
    void ClickHomeBtn();
    void ClickBgMusicBtn(bool isOpen);
    void ClickAudioBtn(bool isOpen);
    void ClickVibrateBtn(bool isOpen);
    void ClickRankBtn(bool isOpen);
    void ClickOpenSkinBtn(bool isOpen);
    void ClickSelectBtn(const std::string& btnName);
    void ClickConfirmBtn();
    void ClickCancleBtn();
    void ClickBuyBtn();
    void ClickStoreBtn();
    void ClickSkillUpBtn(const std::string& skillName);
    void ClickUseSkillBtn();
    void ClickOpenUIBtn(const std::string& uiName, bool isOpen);
    void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
    void LoadScene(const std::string& scenceName);

    // The host object of the latest successful creation (shared by the whole program), for
    // tests and the receiver; nullptr while none exists.
    static std::shared_ptr<ir::HostObject> hostObject();
    // Forgets the cached reporter and host object (a fresh program start; tests).
    static void resetForTests();

    static void reflect(ir::Reflector<SendMsgAndroidUtil>& r);

private:
    static void send(const std::string& text);

    static ir::Handle<SendMsgAndroidUtil> instance;
    static std::shared_ptr<ir::HostObject> javaObj;
};

}  // namespace host
