// The start-up scenes' components; see the header.
#include "frontend/startup_scenes.h"

#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/services/notifications.h"
#include "platform/services/open_url.h"
#include "platform/store/store.h"

using namespace ir;

namespace frontend {

namespace {
// Moves the game through its opening scenes by build index. The timed screen and the consent
// screen both leave through this helper, which logs the calling component's name and stays in the
// current scene when there is no scene manager. The timed screen runs its wait and its optional
// read-ahead as separate sequences. The reminder component changes no scene: it replaces one
// scheduled notification, found again by its fixed id.
void loadBuildIndex(World& world, int index, const char* who) {
    if (SceneManager* sm = scenes(world)) sm->loadScene(index);
    else logError(std::string(who) + ": no scene manager to load build index " + std::to_string(index));
}
}  // namespace

void StartNextScene::start() {
    // Neither sequence waits for the other to finish. With the defaults, scene 1 is requested
    // after 6 seconds and nothing is prepared, because mPrepareScene is -1.
    startSequence(PlayScene());
    if (mPrepareScene >= 0) startSequence(PrepareScene());
}

Sequence StartNextScene::PlayScene() {
    co_await waitSeconds(mPlaySceneInSeconds);
    loadBuildIndex(world(), mNextScene, "StartNextScene");
}

// A broken scene file is not told here: its own load tells it, and keeps the current scene.
Sequence StartNextScene::PrepareScene() {
    co_await nextFrame();
    SceneManager* sm = scenes(world());
    // start() already filters out negative indices, so only the upper end is checked: with five
    // scenes in the build list, 4 passes and 5 is logged and dropped. The timed hand-off goes on
    // either way.
    if (!sm || mPrepareScene >= int(sm->buildList().size())) {
        logError("StartNextScene: no scene with build index " + std::to_string(mPrepareScene) + " to prepare");
        co_return;
    }
    sm->check(contentRoot() / sm->buildList()[size_t(mPrepareScene)].file);
}

void StartNextScene::reflect(Reflector<StartNextScene>& r) {
    r.field("mNextScene", &StartNextScene::mNextScene)
        .field("mPlaySceneInSeconds", &StartNextScene::mPlaySceneInSeconds)
        .field("mPrepareScene", &StartNextScene::mPrepareScene);
}

// The dialog is on screen only until this load completes.
void ConsentScript::start() { loadBuildIndex(world(), NextSceneIndex, "ConsentScript"); }

void ConsentScript::Yes() {
    // Only this button writes the key; No() leaves it as it was, so an absent key goes on reading
    // 0.
    prefs().setInt(core::keys::IsFirsttime, 1);
    if (Object* d = dialog.get()) d->setActive(false);
    loadBuildIndex(world(), NextSceneIndex, "ConsentScript");
}

void ConsentScript::No() {
    if (Object* d = dialog.get()) d->setActive(false);
    loadBuildIndex(world(), NextSceneIndex, "ConsentScript");
}

void ConsentScript::openPrivacyPolicy() { openUrl(PrivacyPolicyLink); }
void ConsentScript::openTermPolicy() { openUrl(TermConditionsLink); }

void ConsentScript::reflect(Reflector<ConsentScript>& r) {
    r.referencesRequired()
        .field("NextSceneIndex", &ConsentScript::NextSceneIndex)
        .field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink)
        .field("TermConditionsLink", &ConsentScript::TermConditionsLink)
        .field("dialog", &ConsentScript::dialog);
    r.method("Yes", &ConsentScript::Yes)
        .method("No", &ConsentScript::No)
        .method("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
        .method("openTermPolicy", &ConsentScript::openTermPolicy);
}

void NotificationScript::start() {
    // Cancelling comes before the check for texts, so a scene with an empty list still removes the
    // reminder set by an earlier start.
    notifications().cancel(kReminderId);
    if (Notifications.empty()) {
        logError("NotificationScript on " + object().path() + " has no reminder texts; nothing scheduled");
        return;
    }
    LocalNotification n;
    n.id = kReminderId;
    n.title = productName();
    // This relies on randomInt leaving out its upper bound: three texts need an index from 0 to 2.
    // The empty list has returned above, so there is at least one text to pick. The pick is made
    // once per scheduling, so the daily repeats carry the same text until this scene starts again.
    n.text = Notifications[size_t(core::randomInt(0, int(Notifications.size())))];
    n.delaySeconds = kFirstDeliverySeconds;
    n.repeatSeconds = kRepeatSeconds;
    n.backgroundColor = {255, 68, 68, 255};
    n.sound = n.vibrate = n.lights = true;
    n.largeIcon.clear();
    notifications().scheduleRepeating(n);
}

void NotificationScript::reflect(Reflector<NotificationScript>& r) {
    r.field("Notifications", &NotificationScript::Notifications);
    r.method("RegisterForNotif", &NotificationScript::RegisterForNotif)
        .method("ScheduleNotification", &NotificationScript::ScheduleNotification)
        .method("OnApplicationPause", &NotificationScript::OnApplicationPause);
}

}  // namespace frontend
