// The short scenes before the main menu: a timed hand-off to the next scene by build index, the
// consent screen, and the daily reminder notification.
#pragma once
#include <string>
#include <vector>

#include "platform/object/reflect.h"

namespace frontend {

// Shows its scene for a fixed time, then loads the next scene by build index. While it shows,
// it can read ahead a scene that comes later (mPrepareScene, a build index; -1: none): once its
// own scene's first frame is drawn, that scene is built dormant and thrown away, which leaves
// its models, sounds, animations and templates in their caches, so its load later is quick.
class StartNextScene : public ir::Behaviour {
    IR_COMPONENT(StartNextScene)
public:
    int mNextScene = 1;
    float mPlaySceneInSeconds = 6;
    int mPrepareScene = -1;

    void start() override;
    ir::Sequence PlayScene();
    ir::Sequence PrepareScene();

    static void reflect(ir::Reflector<StartNextScene>& r);
};

// The consent screen: it forwards to the next scene as soon as it starts; its dialog's buttons
// forward too, accepting stores the consent.
class ConsentScript : public ir::Behaviour {
    IR_COMPONENT(ConsentScript)
public:
    int NextSceneIndex = 1;
    std::string PrivacyPolicyLink;
    std::string TermConditionsLink;

    void start() override;
    void Yes();
    void No();
    void openPrivacyPolicy();
    void openTermPolicy();

    static void reflect(ir::Reflector<ConsentScript>& r);

private:
    ir::Handle<ir::Object> dialog;
};

// Moves the repeating reminder notification at every start of its scene: first delivery one
// hour later, then once a day, with one of the reminder texts picked at random.
class NotificationScript : public ir::Behaviour {
    IR_COMPONENT(NotificationScript)
public:
    static constexpr int kReminderId = 1;
    static constexpr int kFirstDeliverySeconds = 3600;
    static constexpr int kRepeatSeconds = 86400;

    std::vector<std::string> Notifications;

    void start() override;
    // Kept for the scene's bindings; they have no effect.
    void RegisterForNotif() {}
    void ScheduleNotification() {}
    void OnApplicationPause(bool) {}

    static void reflect(ir::Reflector<NotificationScript>& r);
};

}  // namespace frontend
