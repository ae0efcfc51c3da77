// The main menu scene: three screens (main menu, level selection, loading), four pages of level
// buttons with stars, the points label, and the launch of a level into the gameplay scene.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/object/reflect.h"
#include "platform/ui/widgets.h"

namespace ir {
class AsyncOperation;
}

namespace frontend {

class MainMenu : public ir::Behaviour {
    IR_COMPONENT(MainMenu)
public:
    static constexpr int kLastPage = 3;  // pages 0..3; the arrow rule is built on it

    ir::Handle<ir::Object> levelPages;               // child k is page k
    std::vector<ir::Handle<ir::Object>> levelBtns;   // entry i: level index i; children 0..2 stars
    std::vector<ir::Handle<ir::Object>> mainMenuScreens;  // 0 main menu, 1 level selection, 2 loading
    std::vector<ir::AudioClip> _audioClip;           // 0 click, 1 back
    ir::Handle<ir::Text> rewardTxt;
    int pageNum = -1;
    int unlockedlevels = 0;
    ir::Handle<ir::Button> prevPageBtn;
    ir::Handle<ir::Button> nextPageBtn;
    ir::Handle<ir::Object> roboTransformations;

    void awake() override;
    void start() override;

    void ShowMainMenuScreen();
    void ShowReward();
    void EnableLevelSelectionScreen();
    void NextPage();
    void PrevPage();
    void DisablePages();
    void CheckArrows();
    void OpenSelectedLevel(int levelNo);
    void GoBackToMainMenu();
    void DeactiveAllScreens();
    void PlayClip(int Clipno);
    ir::Sequence Loading(std::string sceneName);
    void MoreGames() {}
    void RateUs() {}

    // The background load of the gameplay scene once a level was launched (tests read it).
    const std::shared_ptr<ir::AsyncOperation>& sceneTo() const { return m_sceneTo; }

    static void reflect(ir::Reflector<MainMenu>& r);

private:
    void turnPage(int step);
    void setScreenActive(size_t index, bool active);

    std::shared_ptr<ir::AsyncOperation> m_sceneTo;
    int starsNum = 0;
};

}  // namespace frontend
