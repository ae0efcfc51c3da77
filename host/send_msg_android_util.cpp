// Reports to the host layer; see the header.
#include "host/send_msg_android_util.h"

#include "platform/log/events.h"
#include "platform/log/log.h"

#include "platform/loop/world.h"
#include "platform/services/host_bridge.h"

using namespace ir;

namespace host {

// Turns game events into short texts and passes them to one host object shared by the whole
// program. Instance() finds the reporter of a world and creates the host object along the way;
// until that has succeeded once, reports appear only as event lines. The Click methods and their
// kin just choose or build the text and hand it to send(), which does the host call.
// ClickWatchAdBtn also stores a callback under its reward key before it sends.
Handle<SendMsgAndroidUtil> SendMsgAndroidUtil::instance;
std::shared_ptr<HostObject> SendMsgAndroidUtil::javaObj;

SendMsgAndroidUtil* SendMsgAndroidUtil::Instance(World& world) {
    // The cached reporter is reused only if it still exists, is not marked destroyed and belongs
    // to the world asked for. Null is tested first because the other two tests go through the
    // pointer.
    SendMsgAndroidUtil* found = instance.get();
    if (!found || found->object().isDestroyed() || &found->world() != &world) {
        found = world.findObjectOfType<SendMsgAndroidUtil>();
        // A failed search stores nullptr, so the next call searches again and also asks for
        // another host object.
        instance = found;
        // A fresh host object for every lookup, even one that found no reporter; a failure
        // keeps the earlier host object, if any.
        std::string error;
        if (auto created = hostBridge().create(JavaClassStr, error)) {
            javaObj = std::move(created);
        } else {
            logError("JavaObject异常");
            if (!error.empty()) logInfo("host object not created: " + error);
        }
    }
    return found;
}

// Returns a shared copy, so a caller's host object stays alive even if Instance() replaces it
// later. Null until a creation succeeds.
std::shared_ptr<HostObject> SendMsgAndroidUtil::hostObject() { return javaObj; }

void SendMsgAndroidUtil::resetForTests() {
    // Both statics outlive a world, so both are cleared; the next Instance() then searches and
    // creates from nothing.
    instance.reset();
    javaObj.reset();
}

// Every report shows as an event line whether or not a host object is there to receive it.
void SendMsgAndroidUtil::send(const std::string& text) {
    emitEvent("host", text);
    if (!javaObj) return;
    std::string error;
    // A failed call ends in a warning only; callers get no result and the text is not sent again.
    if (!javaObj->callVoid(methodNameStr, text, error))
        logWarning("host call " + std::string(methodNameStr) + "(" + text + ") failed: " + error);
}

void SendMsgAndroidUtil::ClickOpenSettingBtn(bool isOpen) { send(isOpen ? "OpenSetting" : "CloseSetting"); }
void SendMsgAndroidUtil::ClickStartGameBtn() { send("StartGame"); }
// With false this sends the same "ContinueGame" as ClickContinueGameBtn, so the host cannot tell
// the two apart.
void SendMsgAndroidUtil::ClickPauseBtn(bool isPause) { send(isPause ? "PauseGame" : "ContinueGame"); }
void SendMsgAndroidUtil::ClickContinueGameBtn() { send("ContinueGame"); }
void SendMsgAndroidUtil::ClickQuitCurrentGameBtn() { send("QuitCurrentGame"); }
void SendMsgAndroidUtil::GameOver() { send("GameOver"); }
// The caller's text goes out unchanged, without a "GameOver" prefix, so it must be a complete
// event name.
void SendMsgAndroidUtil::GameOver(const std::string& state) { send(state); }
void SendMsgAndroidUtil::ClickRestartGameBtn() { send("RestartGame"); }
void SendMsgAndroidUtil::ClickExitGameBtn() { send("ExitGame"); }
void SendMsgAndroidUtil::ClickReturnBtn() { send("ReturnBtn"); }
void SendMsgAndroidUtil::ClickHomeBtn() { send("HomeBtn"); }
void SendMsgAndroidUtil::ClickBgMusicBtn(bool isOpen) { send(isOpen ? "OpenBgMusic" : "CloseBgMusic"); }
void SendMsgAndroidUtil::ClickAudioBtn(bool isOpen) { send(isOpen ? "OpenAudio" : "CloseAudio"); }
void SendMsgAndroidUtil::ClickVibrateBtn(bool isOpen) { send(isOpen ? "OpenVibrate" : "CloseVibrate"); }
void SendMsgAndroidUtil::ClickRankBtn(bool isOpen) { send(isOpen ? "OpenRank" : "CloseRank"); }
void SendMsgAndroidUtil::ClickOpenSkinBtn(bool isOpen) { send(isOpen ? "OpenSelectSkin" : "CloseSelectSkin"); }
// The name is appended as it stands: "Shop" gives "ClickShop", and an empty name gives the bare
// "Click".
void SendMsgAndroidUtil::ClickSelectBtn(const std::string& btnName) { send("Click" + btnName); }
void SendMsgAndroidUtil::ClickConfirmBtn() { send("ConfirmBtn"); }
void SendMsgAndroidUtil::ClickCancleBtn() { send("CancleBtn"); }
void SendMsgAndroidUtil::ClickBuyBtn() { send("BuyBtn"); }
void SendMsgAndroidUtil::ClickStoreBtn() { send("StoreBtn"); }
void SendMsgAndroidUtil::ClickSkillUpBtn(const std::string& skillName) { send("SkillUp" + skillName); }
void SendMsgAndroidUtil::ClickUseSkillBtn() { send("UseSkillBtn"); }
void SendMsgAndroidUtil::ClickOpenUIBtn(const std::string& uiName, bool isOpen) {
    // Shares its names with the fixed reports: uiName "Rank" with true sends "OpenRank", just as
    // ClickRankBtn(true) does.
    send((isOpen ? "Open" : "Close") + uiName);
}
void SendMsgAndroidUtil::LoadScene(const std::string& scenceName) { send("Load" + scenceName); }

// A key keeps its first callback for the reporter's life; the request is sent every time.
void SendMsgAndroidUtil::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
    if (adType.empty()) {
        logError("广告类型为空!");
        return;
    }
    const std::string key = "Reward" + adType;
    // Without a host object the request still shows as an event line, but act is dropped and will
    // not be run later.
    if (!javaObj) {
        emitEvent("host", key);
        return;
    }
    if (!actDict) actDict.emplace();
    // Stored before send(), so the callback is already in place if the host answers during the
    // call. For adType "Coin" the key is "RewardCoin", which is also the text sent.
    actDict->try_emplace(key, std::move(act));
    send(key);
}

void SendMsgAndroidUtil::reflect(Reflector<SendMsgAndroidUtil>& r) {
    using S = SendMsgAndroidUtil;
    // GameOver is overloaded, so each cast picks one signature; without it the member pointer
    // would be ambiguous. Both go under the same name.
    r.method("ClickOpenSettingBtn", &S::ClickOpenSettingBtn)
        .method("ClickStartGameBtn", &S::ClickStartGameBtn)
        .method("ClickPauseBtn", &S::ClickPauseBtn)
        .method("ClickContinueGameBtn", &S::ClickContinueGameBtn)
        .method("ClickQuitCurrentGameBtn", &S::ClickQuitCurrentGameBtn)
        .method("GameOver", static_cast<void (S::*)()>(&S::GameOver))
        .method("GameOver", static_cast<void (S::*)(const std::string&)>(&S::GameOver))
        .method("ClickRestartGameBtn", &S::ClickRestartGameBtn)
        .method("ClickExitGameBtn", &S::ClickExitGameBtn)
        .method("ClickReturnBtn", &S::ClickReturnBtn)
        .method("ClickHomeBtn", &S::ClickHomeBtn)
        .method("ClickBgMusicBtn", &S::ClickBgMusicBtn)
        .method("ClickAudioBtn", &S::ClickAudioBtn)
        .method("ClickVibrateBtn", &S::ClickVibrateBtn)
        .method("ClickRankBtn", &S::ClickRankBtn)
        .method("ClickOpenSkinBtn", &S::ClickOpenSkinBtn)
        .method("ClickSelectBtn", &S::ClickSelectBtn)
        .method("ClickConfirmBtn", &S::ClickConfirmBtn)
        .method("ClickCancleBtn", &S::ClickCancleBtn)
        .method("ClickBuyBtn", &S::ClickBuyBtn)
        .method("ClickStoreBtn", &S::ClickStoreBtn)
        .method("ClickSkillUpBtn", &S::ClickSkillUpBtn)
        .method("ClickUseSkillBtn", &S::ClickUseSkillBtn)
        .method("LoadScene", &S::LoadScene);
}

}  // namespace host
