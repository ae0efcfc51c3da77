// The main menu scene built in code: three screens, four pages holding twelve level buttons
// (three inactive stars each, not interactable), the two arrows as the scene starts them (the
// previous one off), the points label, a showcase of two models and the host reporter.
#pragma once
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/main_menu_transformation.h"
#include "tests/frontend/frontend_fixture.h"

namespace ir::test {
using namespace ::frontend;
using namespace ::host;

// A controller whose trigger, named like its model, moves it from "Idle" to "Shown".
inline std::shared_ptr<const AnimatorController> showcaseController(const std::string& model) {
    return AnimatorController::fromText(
        R"({"parameters": [{"name": ")" + model + R"(", "type": "trigger"}],
            "layers": [{"name": "Base", "defaultState": "Idle",
                        "states": [{"name": "Idle"}, {"name": "Shown"}],
                        "transitions": [{"from": "Idle", "to": "Shown",
                                         "conditions": [{"param": ")" + model + R"("}]}]}]})",
        model + ".controller");
}

class MenuTest : public FrontendTest {
protected:
    // Builds the scene dormant and brings it to life; the menu starts at the next frame.
    void buildMenu(std::vector<float> delays = {2, 3}) {
        Object& sceneRoot = dormant("MenuRoot");
        dormant("HostReporter", &sceneRoot).addComponent<SendMsgAndroidUtil>();
        Object& menuObject = dormant("MainMenu", &sceneRoot);
        menu = &menuObject.addComponent<MainMenu>();
        source = &menuObject.addComponent<AudioSource>();
        source->playOnAwake = false;
        menu->_audioClip = {AudioClip::tone(880, 0.1f), AudioClip::tone(440, 0.1f)};

        for (const char* name : {"MainScreen", "LevelScreen", "LoadingScreen"}) {
            screens.push_back(&dormant(name, &sceneRoot));
            menu->mainMenuScreens.push_back(screens.back());
        }
        pages = &dormant("LevelPages", screens[1]);
        menu->levelPages = pages;
        for (int p = 0; p < 4; ++p) {
            Object& page = dormant("Page" + std::to_string(p), pages);
            page.setActive(p == 0);
            for (int b = 0; b < 3; ++b) {
                Object& button = dormant("Level" + std::to_string(p * 3 + b + 1), &page);
                button.addComponent<Button>().interactable = false;
                for (int s = 0; s < 3; ++s) dormant("Star" + std::to_string(s), &button).setActive(false);
                buttons.push_back(&button);
                menu->levelBtns.push_back(&button);
            }
        }
        prev = &dormant("PrevPage", screens[1]).addComponent<Button>();
        prev->interactable = false;
        next = &dormant("NextPage", screens[1]).addComponent<Button>();
        menu->prevPageBtn = prev;
        menu->nextPageBtn = next;
        reward = &dormant("Points", screens[0]).addComponent<Text>();
        menu->rewardTxt = reward;

        Object& showcaseObject = dormant("Showcase", &sceneRoot);
        showcase = &showcaseObject.addComponent<MainMenuTransformation>();
        for (size_t i = 0; i < delays.size(); ++i) {
            std::string name = "Robot" + std::to_string(i);
            Object& model = dormant(name, &showcaseObject);
            model.setActive(false);
            model.addComponent<Animator>().setController(showcaseController(name));
            models.push_back(&model);
            showcase->robotTransform.push_back(&model);
        }
        showcase->delayTransform = delays;
        menu->roboTransformations = &showcaseObject;

        world.bringToLife(sceneRoot);
        step();  // Start
    }

    int starsShown(int level) const {
        int n = 0;
        for (Transform* star : buttons[size_t(level)]->transform().children()) n += star->object().activeSelf();
        return n;
    }
    int activePage() const {
        int shown = -1, count = 0;
        for (int p = 0; p < 4; ++p)
            if (pages->transform().child(p).object().activeSelf()) shown = p, ++count;
        return count == 1 ? shown : -2;
    }
    std::vector<bool> screensShown() const {
        std::vector<bool> out;
        for (Object* s : screens) out.push_back(s->activeSelf());
        return out;
    }
    // The one model shown, or -1 for none, -2 for several.
    int modelShown() const {
        int shown = -1;
        for (size_t i = 0; i < models.size(); ++i)
            if (models[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
        return shown;
    }

    MainMenu* menu = nullptr;
    AudioSource* source = nullptr;
    std::vector<Object*> screens, buttons, models;
    Object* pages = nullptr;
    Button* prev = nullptr;
    Button* next = nullptr;
    Text* reward = nullptr;
    MainMenuTransformation* showcase = nullptr;
};

}  // namespace ir::test
