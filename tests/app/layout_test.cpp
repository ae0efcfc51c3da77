// The shipped screens at the four screen shapes players have (a wide phone, full HD, the 720p
// reference, a 4:3 tablet), in both languages and with a phone's notch: every button, slider,
// toggle and text stays on the screen (inside the safe area), no text is cut off, and no two
// controls of one screen overlap. Headless, with the game's font measuring the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/font.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "screens/settings.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;

// The game's own font metrics, as the window's renderer gives them to the UI.
class GameFont final : public TextMeasurer {
public:
    explicit GameFont(FontAtlas& font) : m_font(font) { m_font.ensureLoaded(); }
    float advance(char32_t cp, float size, std::string_view) const override { return m_font.advance(uint32_t(cp), size); }
    float lineHeight(float size, std::string_view) const override { return m_font.lineHeight(size); }

private:
    FontAtlas& m_font;
};

struct Item {
    std::string path;
    UiRect rect;  // pixels
    bool control;
};

bool overlaps(const UiRect& a, const UiRect& b) {
    const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
    return hi.x - lo.x > 1 && hi.y - lo.y > 1;
}

bool inside(const UiRect& inner, const UiRect& outer) {
    return inner.min.x >= outer.min.x - 1 && inner.min.y >= outer.min.y - 1 && inner.max.x <= outer.max.x + 1 &&
           inner.max.y <= outer.max.y + 1;
}

// A word of `text` (letters on both sides of a line break that the text writes together), or "".
std::string cutWord(const std::string& text, const std::vector<std::string>& lines) {
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& a = lines[i];
        const std::string& b = lines[i + 1];
        if (a.empty() || b.empty() || !letter(a.back()) || !letter(b.front())) continue;
        const std::string joined = a.substr(a.rfind(' ') + 1) + b.substr(0, b.find(' '));
        if (text.find(joined) != std::string::npos) return joined;
    }
    return {};
}

// Controls and texts shown under `root`, each with its rectangle; a text's fault (cut off) is
// added to `faults`.
void collect(Object& o, std::vector<Item>& items, std::vector<std::string>& faults, const TextMeasurer& m) {
    if (!o.activeInHierarchy()) return;
    auto* sel = o.getComponent<Selectable>();
    if (sel && sel->isActiveAndEnabled() && o.getComponent<RectTransform>())
        items.push_back({o.path(), o.getComponent<RectTransform>()->screenRect(), true});
    if (auto* t = o.getComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
        const UiRect box = t->rectTransform()->canvasRect();
        const std::vector<std::string> lines = t->layoutLines();
        const float height = float(lines.size()) * m.lineHeight(t->drawnFontSize(), t->font) * t->lineSpacing;
        if (const std::string cut = cutWord(t->text, lines); !cut.empty())
            faults.push_back(o.path() + ": \"" + cut + "\" is cut across two lines");
        if (height > box.size().y + 1) faults.push_back(o.path() + ": its text needs " + std::to_string(int(height)) +
                                                        " of " + std::to_string(int(box.size().y)) + " units high");
        items.push_back({o.path(), t->screenRect(), false});
    }
    for (int i = 0; i < o.transform().childCount(); ++i) collect(o.transform().child(i).object(), items, faults, m);
}

class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        registerAllClasses();
        std::string error;
        ASSERT_TRUE(translations().load(contentRoot() / "text" / "strings.json", error)) << error;
        fs::remove_all(dir);
        prefs().open(dir / "progress.db");
        installInput(world);
        installEngine(world, EngineSetup{true});
        ui(world)->setTextMeasurer(std::make_shared<GameFont>(renderer(world)->font()));
        ASSERT_TRUE(scenes(world)->loadBuildList(contentRoot() / "build.json"));
    }
    void TearDown() override {
        prefs().close();
        fs::remove_all(dir);
        setLogToStderr(true);
    }
    void frames(int n = 2) { world.runFrames(n, 1.0 / 60); }
    bool tap(const std::string& path) {
        const bool ok = ui(world)->tap(path);
        frames();
        return ok;
    }
    // Mission `level` past its story (where it has one) and mission dialogs.
    bool startMission(int level) {
        prefs().setInt("OpenSelectedLevel", level);
        if (!scenes(world)->loadSceneNow("GamePlay")) return false;
        frames(3);
        const Object* story = world.find("StoryBox");
        if (story && story->activeInHierarchy() && !tap("/HUD/StoryBox/StoryOk")) return false;
        return tap("/HUD/MissionDialog/MissionOk");
    }
    // What goes wrong with the screen whose root object is named `root`.
    std::vector<std::string> faultsOf(const std::string& root) {
        std::vector<std::string> faults;
        Object* o = world.find(root);
        if (!o) return {"no " + root + " on screen"};
        std::vector<Item> items;
        collect(*o, items, faults, ui(world)->textMeasurer());
        const UiRect safe = ui(world)->safeArea();
        for (const Item& i : items)
            if (!inside(i.rect, safe)) faults.push_back(i.path + " leaves the safe area");
        for (size_t a = 0; a < items.size(); ++a)
            for (size_t b = a + 1; b < items.size(); ++b)
                if (items[a].control && items[b].control && overlaps(items[a].rect, items[b].rect) &&
                    items[b].path.rfind(items[a].path + "/", 0) != 0)
                    faults.push_back(items[a].path + " overlaps " + items[b].path);
        return faults;
    }

    const fs::path dir = fs::temp_directory_path() / ("ironshift-layout-" + std::to_string(::getpid()));
    World world;
};

TEST_F(Layouts, EveryScreenFitsTheFourScreenShapesInBothLanguages) {
    // The last is a small dense phone (450 dots per inch): its controls grow to keep their size.
    const glm::vec2 sizes[] = {{2400, 1080}, {1920, 1080}, {1280, 720}, {2048, 1536}, {1280, 720}};
    const float dpi[] = {0, 0, 0, 0, 450};
    // The 2400x1080 phone has a notch on its left and rounded corners.
    const glm::vec4 insets[] = {{96, 0, 48, 24}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Each screen: how to reach it from the one before, and its root object.
    struct Screen {
        std::string name;
        std::function<bool()> reach;
        std::string root;
    };
    const std::vector<Screen> screensShown = {
        {"main menu", [&] { return scenes(world)->loadSceneNow("MainMenu"); }, "MainScreen"},
        {"menu settings", [&] { return tap("/MenuCanvas/MainScreen/SettingsButton"); }, "SettingsScreen"},
        {"level selection",
         [&] { return tap("/MenuCanvas/Settings/SettingsScreen/Box/CloseButton") && tap("/MenuCanvas/MainScreen/PlayButton"); },
         "LevelScreen"},
        {"mission HUD", [&] { return startMission(0); }, "HUD"},
        {"pause", [&] { return tap("/HUD/PauseButton"); }, "PauseScreen"},
        {"pause settings", [&] { return tap("/HUD/PauseScreen/Box/PauseSettingsButton"); }, "SettingsScreen"},
        {"car HUD", [&] { return startMission(5); }, "HUD"},
    };
    for (int s = 0; s < 5; ++s)
        for (int language = 0; language < 2; ++language) {
            ui(world)->setScreenSize(sizes[s]);
            ui(world)->setScreenDpi(dpi[s]);
            ui(world)->setSafeInsets(insets[s]);
            screens::changeSetting(world, screens::Setting::Language, float(language));
            for (const Screen& sc : screensShown) {
                SCOPED_TRACE(std::to_string(int(sizes[s].x)) + "x" + std::to_string(int(sizes[s].y)) + " " +
                             translations().language() + ", " + sc.name);
                ASSERT_TRUE(sc.reach());
                frames();
                EXPECT_EQ(faultsOf(sc.root), std::vector<std::string>{});
                if (sc.name == "mission HUD" && dpi[s] > 0) {
                    const float mm = world.find("jumpBtn")->getComponent<RectTransform>()->screenRect().size().x /
                                     dpi[s] * 25.4f;
                    EXPECT_GE(mm, 8.8f) << "the jump button is a finger wide";
                }
            }
        }
}

}  // namespace
}  // namespace ironshift
