// The window turns SDL's events into the input system's terms: lower-case key names, a pointer
// and touches in drawable pixels with the origin bottom-left, focus changes through the game's
// hook, F11 for fullscreen, and closing. Events are pushed into SDL's queue as the OS would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/render/register.h"
#include "platform/scene/scene.h"
#include "platform/render/render.h"
#include "platform/window/window.h"
#include "tests/support/world_fixture.h"

namespace ir {
namespace {

class WindowEvents : public test::WorldTest {
protected:
    void SetUp() override {
        if (!Window::displayAvailable()) GTEST_SKIP() << "no display: run under xvfb-run";
        // The executable installs the renderer before it opens the window.
        installRender(world, false);
        ASSERT_TRUE(renderer(world)->headless());
        WindowOptions o;
        o.width = 200;
        o.height = 100;
        ASSERT_TRUE(window.open(o));
        pump();  // drain what the window manager sent at start-up
    }
    void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
    }
    bool pump() {
        bool open = window.pumpEvents(world);
        step();
        return open;
    }
    Window window;
};

TEST_F(WindowEvents, KeysArriveUnderSdlsLowerCaseNames) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    } cases[] = {{SDLK_a, "a"}, {SDLK_LSHIFT, "left shift"}, {SDLK_ESCAPE, "escape"},
                 {SDLK_SPACE, "space"}, {SDLK_UP, "up"}, {SDLK_RETURN, "return"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        key(c.sym, true);
        pump();
        EXPECT_TRUE(input(world).getKey(c.name));
        EXPECT_TRUE(input(world).getKeyDown(c.name));
        key(c.sym, false);
        pump();
        EXPECT_FALSE(input(world).getKey(c.name));
    }
}

// Every key of the shipped binding table, pressed in the window, reaches the same virtual
// buttons and axes in the same frames as the same key fed by a script to a world without a
// window (what a headless run with --input does).
TEST_F(WindowEvents, EveryBoundKeyReachesTheSameVirtualInputAsAScriptedKey) {
    const auto file = contentRoot() / "input" / "bindings.json";
    std::ifstream in(file);
    const nlohmann::json j = nlohmann::json::parse(in);
    std::set<std::string> keys, buttons, axes;
    auto addKeys = [&](const nlohmann::json& list) {
        for (auto& k : list) keys.insert(k.get<std::string>());
    };
    for (auto& b : j.value("buttons", nlohmann::json::array())) {
        buttons.insert(b.at("name").get<std::string>());
        addKeys(b.value("keys", nlohmann::json::array()));
    }
    for (auto& a : j.value("axes", nlohmann::json::array())) {
        axes.insert(a.at("name").get<std::string>());
        addKeys(a.value("negative", nlohmann::json::array()));
        addKeys(a.value("positive", nlohmann::json::array()));
    }
    for (auto& s : j.value("sliders", nlohmann::json::array())) {
        axes.insert(s.at("name").get<std::string>());
        for (const char* side : {"down", "up"}) addKeys(s.value(side, nlohmann::json::object()).value("keys", nlohmann::json::array()));
    }
    ASSERT_TRUE(keys.count("r") && keys.count("return") && keys.count("left ctrl"));
    World* watched = &world;  // the windowed world, then the headless one
    auto snapshot = [&] {
        std::string s;
        for (auto& b : buttons)
            if (input(*watched).getButton(b) || input(*watched).getButtonDown(b) || input(*watched).getButtonUp(b))
                s += b + (input(*watched).getButtonDown(b) ? "+ " : input(*watched).getButtonUp(b) ? "- " : " ");
        for (auto& a : axes)
            if (input(*watched).getAxis(a) != 0) s += a + "=" + std::to_string(input(*watched).getAxis(a)) + " ";
        return s;
    };
    // Down for two frames, then up: the press, the hold and the release.
    auto play = [&](auto press, auto release, auto frame) {
        std::vector<std::string> frames;
        for (auto& k : keys) {
            press(k);
            frame();
            frames.push_back(k + ": " + snapshot());
            frame();
            frames.push_back(k + ": " + snapshot());
            release(k);
            frame();
            frames.push_back(k + ": " + snapshot());
        }
        return frames;
    };
    ASSERT_TRUE(input(world).loadBindings(file));
    auto sym = [](const std::string& k) { return SDL_GetKeyFromName(k.c_str()); };
    const auto windowed = play([&](const std::string& k) { key(sym(k), true); },
                               [&](const std::string& k) { key(sym(k), false); }, [&] { pump(); });
    World headless;
    installInput(headless);
    watched = &headless;
    ASSERT_TRUE(input(headless).loadBindings(file));
    const auto scripted = play([&](const std::string& k) { input(headless).keyDown(k); },
                               [&](const std::string& k) { input(headless).keyUp(k); },
                               [&] { headless.step(test::kFrame); });
    EXPECT_EQ(windowed, scripted);
    for (size_t i = 0; i < scripted.size(); i += 3)  // a pressed key reaches something
        EXPECT_NE(scripted[i].substr(scripted[i].size() - 2), ": ") << scripted[i];
}

TEST_F(WindowEvents, PointerAndTouchesUseDrawablePixelsFromTheBottomLeft) {
    glm::ivec2 size = window.drawableSize();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &ww, &wh);
    float sx = float(size.x) / float(ww), sy = float(size.y) / float(wh);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    SDL_PushEvent(&e);
    pump();
    EXPECT_TRUE(input(world).pointerHeld());
    EXPECT_EQ(input(world).pointerPosition(), glm::vec2(10 * sx, float(size.y) - 20 * sy));
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    pump();
    EXPECT_FALSE(input(world).pointerHeld());
    // SDL's mouse copy of a finger is left out: the finger arrives as a touch.
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    SDL_PushEvent(&e);
    pump();
    EXPECT_FALSE(input(world).pointerHeld());

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    SDL_PushEvent(&f);
    pump();
    ASSERT_EQ(input(world).touches().size(), 1u);
    EXPECT_EQ(input(world).touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(input(world).touches()[0].position, glm::vec2(0.25f * float(size.x), 0.75f * float(size.y)));
    f.type = SDL_FINGERMOTION;
    f.tfinger.x = 0.5f;
    SDL_PushEvent(&f);
    pump();
    ASSERT_EQ(input(world).touches().size(), 1u);
    EXPECT_EQ(input(world).touches()[0].phase, Touch::Phase::Moved);
    EXPECT_FLOAT_EQ(input(world).touches()[0].delta.x, 0.25f * float(size.x));
    pump();
    EXPECT_EQ(input(world).touches()[0].phase, Touch::Phase::Stationary);
    f.type = SDL_FINGERUP;
    SDL_PushEvent(&f);
    pump();
    ASSERT_EQ(input(world).touches().size(), 1u);
    EXPECT_EQ(input(world).touches()[0].phase, Touch::Phase::Ended);
    pump();
    EXPECT_TRUE(input(world).touches().empty());
    EXPECT_EQ(renderer(world)->targetSize(), size);
}

TEST_F(WindowEvents, FocusChangesReachTheGamesHookAndClosingEndsThePump) {
    std::vector<bool> focus;
    window.setFocusHandler([&](bool f) {
        focus.push_back(f);
        world.setTimeScale(f ? 1.0f : 0.0f);  // what the game's hook does
    });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    pump();
    // (The window system may report focus changes of its own; the last one is what counts.)
    ASSERT_FALSE(focus.empty());
    EXPECT_FALSE(focus.back());
    EXPECT_EQ(world.time().timeScale, 0);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    pump();
    EXPECT_TRUE(focus.back());
    EXPECT_EQ(world.time().timeScale, 1);

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(pump());
}

TEST_F(WindowEvents, TheRendererFollowsTheWindowsContext) {
    EXPECT_FALSE(renderer(world)->headless());
    EXPECT_EQ(renderer(world)->targetSize(), window.drawableSize());
    window.close();
    EXPECT_TRUE(renderer(world)->headless());
    step();  // renders through the null backend without a context
    EXPECT_FALSE(window.pumpEvents(world));
}

TEST_F(WindowEvents, F11TogglesFullscreen) {
    EXPECT_FALSE(window.fullscreen());
    key(SDLK_F11, true);
    pump();
    key(SDLK_F11, false);
    pump();
    EXPECT_TRUE(window.fullscreen());
    window.setFullscreen(false);
    EXPECT_FALSE(window.fullscreen());
}

}  // namespace
}  // namespace ir
