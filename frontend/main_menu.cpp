// The main menu; see the header.
#include "frontend/main_menu.h"

#include "core/star_reward.h"
#include "core/vocabulary.h"
#include "frontend/main_menu_transformation.h"
#include "host/send_msg_android_util.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"

using namespace ir;

using host::SendMsgAndroidUtil;

namespace frontend {

namespace {
// Runs the menu by switching whole screens: each change turns every entry of mainMenuScreens off
// and then one on. Level selection reads the saved unlock index and star fractions and only adds
// to what the scene already shows. Choosing a level saves its index first and then loads the
// gameplay scene in the background behind the loading screen. The constants are positions in
// _audioClip and mainMenuScreens, so reordering either list in the scene content means changing
// them here.
constexpr int kClick = 0;
constexpr int kBack = 1;
constexpr size_t kMainScreen = 0, kLevelScreen = 1, kLoadingScreen = 2;
}  // namespace

void MainMenu::awake() { m_sceneTo.reset(); }

void MainMenu::start() {
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->LoadScene("MainScene");
    ShowMainMenuScreen();
    ShowReward();
    // The field defaults to -1 and scene content can set it, so it is forced to match page 0, the
    // one activated next.
    pageNum = 0;
    levelPages->transform().child(0).object().setActive(true);
}

void MainMenu::ShowMainMenuScreen() {
    DeactiveAllScreens();
    setScreenActive(kMainScreen, true);
    // The showcase restarts from its first model whenever its object becomes active.
    roboTransformations->setActive(true);
}

void MainMenu::ShowReward() {
    rewardTxt->setKey("menu.points", {std::to_string(prefs().getInt(core::keys::Reward))});
}

void MainMenu::EnableLevelSelectionScreen() {
    if (auto* host = SendMsgAndroidUtil::Instance(world()))
        host->ClickOpenUIBtn("SelectLevelPanel", true);
    PlayClip(kClick);
    // DeactiveAllScreens touches only mainMenuScreens, so the showcase has to be stopped on its
    // own; ShowMainMenuScreen wakes it again.
    if (auto* showcase = roboTransformations->getComponent<MainMenuTransformation>())
        showcase->DisableTransformation();
    DeactiveAllScreens();
    setScreenActive(kLevelScreen, true);

    // The saved value is the highest open level index, not a count: an absent key reads 0 and
    // opens level 0 alone, while 4 opens levels 0 to 4. The loop also stops at the last button, so
    // a larger value does no harm.
    unlockedlevels = prefs().getInt(core::keys::UnlockedLevels);
    if (unlockedlevels < 0) return;
    // Locked buttons and unearned stars keep what the scene gives them.
    for (int i = 0; i <= unlockedlevels && i < int(levelBtns.size()); ++i) {
        Object& button = *levelBtns[size_t(i)];
        if (auto* b = button.getComponent<Button>()) b->interactable = true;
        // The fraction is saved per level index, so button 2 reads "LevelStarReward2". A result of
        // 2 lights children 0 and 1, which is why the stars must be the button's first children,
        // in order.
        starsNum = core::starsForFraction(prefs().getFloat(core::starKey(i)));
        for (int s = 0; s < starsNum; ++s) button.transform().child(s).object().setActive(true);
    }
}

void MainMenu::NextPage() { turnPage(+1); }
void MainMenu::PrevPage() { turnPage(-1); }

// The arrows keep the page in range; the page itself is not bounded here.
void MainMenu::turnPage(int step) {
    PlayClip(kClick);
    // Switching every page off means the old page need not be known. The number must change before
    // the child lookup and CheckArrows, which both read it: from page 2 a step of +1 shows page 3
    // and disables the next arrow.
    DisablePages();
    pageNum += step;
    levelPages->transform().child(pageNum).object().setActive(true);
    CheckArrows();
}

void MainMenu::DisablePages() {
    for (Transform* page : levelPages->transform().children()) page->object().setActive(false);
}

void MainMenu::CheckArrows() {
    prevPageBtn->interactable = pageNum != 0;
    nextPageBtn->interactable = pageNum != kLastPage;
}

void MainMenu::OpenSelectedLevel(int levelNo) {
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickStartGameBtn();
    PlayClip(kClick);
    // Buttons count levels from 1 and the store from 0, so button 1 saves 0 and button 12 saves
    // 11, the last level. The write comes before the load is started.
    prefs().setInt(core::keys::OpenSelectedLevel, levelNo - 1);
    DeactiveAllScreens();
    startSequence(Loading(std::string(core::scenesByName::GamePlay)));
}

// The name is taken by value because a coroutine can run on after its caller has returned, when a
// reference to the caller's temporary string would dangle.
Sequence MainMenu::Loading(std::string sceneName) {
    setScreenActive(kLoadingScreen, true);
    SceneManager* sm = scenes(world());
    if (!sm) {
        logError("MainMenu: no scene manager to load " + sceneName);
        co_return;
    }
    // Kept in a member so that sceneTo() can expose the running load; a null result simply ends
    // the sequence.
    m_sceneTo = sm->loadSceneAsync(sceneName);
    // The engine replaces this scene once the load is done; progress is not shown.
    if (m_sceneTo) co_await waitFor(m_sceneTo);
}

void MainMenu::GoBackToMainMenu() {
    if (auto* host = SendMsgAndroidUtil::Instance(world()))
        host->ClickOpenUIBtn("SelectLevelPanel", false);
    PlayClip(kBack);
    ShowMainMenuScreen();
}

void MainMenu::DeactiveAllScreens() {
    for (size_t i = 0; i < mainMenuScreens.size(); ++i) setScreenActive(i, false);
}

void MainMenu::PlayClip(int Clipno) {
    // A missing clip is logged and skipped, so the button's real action still goes on. An object
    // without an AudioSource stays silent with no log.
    if (Clipno < 0 || size_t(Clipno) >= _audioClip.size()) {
        logError("MainMenu: no menu sound " + std::to_string(Clipno));
        return;
    }
    if (auto* source = getComponent<AudioSource>()) source->playOneShot(_audioClip[size_t(Clipno)]);
}

void MainMenu::setScreenActive(size_t index, bool active) {
    if (index >= mainMenuScreens.size()) {
        logError("MainMenu: no screen " + std::to_string(index));
        return;
    }
    mainMenuScreens[index]->setActive(active);
}

void MainMenu::reflect(Reflector<MainMenu>& r) {
    // The methods above dereference the page root, label, arrows, screens and showcase without a
    // null check, so they rely on the scene filling these fields.
    r.referencesRequired()
        .field("levelPages", &MainMenu::levelPages)
        .field("levelBtns", &MainMenu::levelBtns)
        .field("mainMenuScreens", &MainMenu::mainMenuScreens)
        .field("_audioClip", &MainMenu::_audioClip)
        .field("rewardTxt", &MainMenu::rewardTxt)
        .field("pageNum", &MainMenu::pageNum)
        .field("unlockedlevels", &MainMenu::unlockedlevels)
        .field("prevPageBtn", &MainMenu::prevPageBtn)
        .field("nextPageBtn", &MainMenu::nextPageBtn)
        .field("roboTransformations", &MainMenu::roboTransformations);
    r.method("ShowMainMenuScreen", &MainMenu::ShowMainMenuScreen)
        .method("ShowReward", &MainMenu::ShowReward)
        .method("EnableLevelSelectionScreen", &MainMenu::EnableLevelSelectionScreen)
        .method("NextPage", &MainMenu::NextPage)
        .method("PrevPage", &MainMenu::PrevPage)
        .method("DisablePages", &MainMenu::DisablePages)
        .method("CheckArrows", &MainMenu::CheckArrows)
        .method("OpenSelectedLevel", &MainMenu::OpenSelectedLevel)
        .method("GoBackToMainMenu", &MainMenu::GoBackToMainMenu)
        .method("DeactiveAllScreens", &MainMenu::DeactiveAllScreens)
        .method("PlayClip", &MainMenu::PlayClip)
        .method("MoreGames", &MainMenu::MoreGames)
        .method("RateUs", &MainMenu::RateUs);
}

}  // namespace frontend
