// A world with the UI installed on a 1280 x 720 virtual screen, helpers that build small UI
// trees in code or from scene text, and a recorder component whose methods buttons and sliders
// call by name.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

struct Recorder : Behaviour {
    IR_COMPONENT(Recorder)
public:
    std::vector<std::string> calls;
    static void reflect(Reflector<Recorder>& r) {
        r.method("Clicked", &Recorder::Clicked)
            .method("OpenSelectedLevel", &Recorder::OpenSelectedLevel)
            .method("Say", &Recorder::Say)
            .method("OnValue", &Recorder::OnValue)
            .method("OnToggle", &Recorder::OnToggle)
            .method("Explode", &Recorder::Explode);
    }
    void Clicked() { calls.push_back("Clicked"); }
    void OpenSelectedLevel(int n) { calls.push_back("OpenSelectedLevel " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void OnValue(float v) { calls.push_back("OnValue " + std::to_string(v)); }
    void OnToggle(bool b) { calls.push_back(std::string("OnToggle ") + (b ? "on" : "off")); }
    void Explode() { throw std::runtime_error("boom"); }
};

class UiTest : public WorldTest {
protected:
    UiTest() : sys(installUi(world)) {
        registerClass<Recorder>();
        scenesMgr = &world.addSubsystem(std::make_unique<SceneManager>(world));
    }

    // A screen-space canvas with constant pixel size, so canvas units are pixels.
    Object& makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        Object& o = world.createObject(name);
        auto& c = o.addComponent<Canvas>();
        c.uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
        c.sortingOrder = sortingOrder;
        o.addComponent<RectTransform>();
        return o;
    }
    // A rectangle anchored at its parent's bottom-left corner: position is its bottom-left.
    Object& makeRect(Object& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        Object& o = world.createObject(name, &parent.transform());
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    }
    Button& makeButton(Object& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        Object& o = makeRect(parent, name, pos, size);
        o.addComponent<Image>();
        return o.addComponent<Button>();
    }
    std::vector<Object*> build(const std::string& text) {
        return scenesMgr->buildFromText(text, "test.json");
    }

    // One finger through the real input path: the UI routes it at the next frame's start.
    void touch(int id, glm::vec2 pos, Touch::Phase phase) {
        Touch t;
        t.id = id;
        t.position = pos;
        t.phase = phase;
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const Touch& x) { return x.id == id; }),
                      pending.end());
        pending.push_back(t);
        input(world).setTouches(pending);
        step();
        // An ended finger leaves the list after the frame that reported it.
        std::erase_if(pending, [](const Touch& x) { return x.phase == Touch::Phase::Ended; });
        for (auto& x : pending) x.phase = Touch::Phase::Stationary;
        input(world).setTouches(pending);
    }
    void tapAt(glm::vec2 pos) {
        touch(1, pos, Touch::Phase::Began);
        touch(1, pos, Touch::Phase::Ended);
    }

    UiSystem& sys;
    SceneManager* scenesMgr;
    std::vector<Touch> pending;
};

}  // namespace ir::test
