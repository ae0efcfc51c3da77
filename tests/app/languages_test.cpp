// Two languages, chosen and not mixed: the content check finds a text missing in a language, a
// key the table lacks and a text shown without a key; switching the language changes the texts
// on screen at once; what the game reports to its host and logs is the same in both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/engine_setup.h"
#include "app/text_check.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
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

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

bool mentions(const std::vector<std::string>& errors, const std::string& fragment) {
    for (const auto& e : errors)
        if (e.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(Languages, TheCheckFindsMissingTextsUnknownKeysAndTextsWithoutAKey) {
    const fs::path dir = fs::temp_directory_path() / ("ironshift-texts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    write(dir / "text" / "strings.json", R"({"languages": ["zh", "en"], "texts": {
        "menu.play": {"zh": "开始游戏", "en": "PLAY"},
        "menu.back": {"zh": "返回"},
        "menu.empty": {"zh": "", "en": "Empty"}}})");
    write(dir / "scenes" / "Menu.json", R"({"objects": [
        {"id": "a", "components": [{"type": "Text", "key": "menu.play"}]},
        {"id": "b", "components": [{"type": "Text", "key": "menu.nowhere"}]},
        {"id": "c", "components": [{"type": "Text", "text": "开始 PLAY"}]},
        {"id": "d", "components": [{"type": "Text", "text": "◀ 1 / 4 ▶"}]},
        {"id": "e", "components": [{"type": "Text", "text": "IRONSHIFT"}]},
        {"template": "ui/box", "id": "f", "set": {"Label:Text/key": "menu.gone"}}]})");
    const std::vector<std::string> errors = checkTexts(dir, dir / "text" / "strings.json");
    EXPECT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(mentions(errors, "menu.back: no en text"));
    EXPECT_TRUE(mentions(errors, "menu.empty: no zh text"));
    EXPECT_TRUE(mentions(errors, "scenes/Menu.json: text key 'menu.nowhere'"));
    EXPECT_TRUE(mentions(errors, "text key 'menu.gone'"));
    EXPECT_TRUE(mentions(errors, "text '开始 PLAY' has no key"));
    write(dir / "text" / "strings.json", "{\"languages\": []}");
    EXPECT_TRUE(mentions(checkTexts(dir, dir / "text" / "strings.json"), "no \"languages\" list"));
    fs::remove_all(dir);
    EXPECT_EQ(checkTexts(contentRoot(), contentRoot() / "text" / "strings.json"), std::vector<std::string>{})
        << "the shipped content";
}

TEST(Languages, SwitchingTheLanguageChangesTheMenuOnScreenAtOnce) {
    setLogToStderr(false);
    const fs::path dir = fs::temp_directory_path() / ("ironshift-lang-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    prefs().open(dir / "progress.db");
    registerAllClasses();
    std::string error;
    ASSERT_TRUE(translations().load(contentRoot() / "text" / "strings.json", error)) << error;
    World w;
    installInput(w);
    installEngine(w, EngineSetup{true});
    screens::changeSetting(w, screens::Setting::Language, 1);
    ASSERT_TRUE(scenes(w)->loadBuildList(contentRoot() / "build.json"));
    ASSERT_TRUE(scenes(w)->loadSceneNow("MainMenu"));
    w.runFrames(3, 1.0 / 60);
    // The text of the child named `part` of the object named `owner`.
    auto label = [&](const char* owner, const char* part) {
        Object* o = w.find(owner);
        if (!o) return std::string("no ") + owner;
        for (int i = 0; i < o->transform().childCount(); ++i)
            if (Object& child = o->transform().child(i).object(); child.name() == part)
                return child.getComponent<Text>()->text;
        return std::string("no ") + part;
    };
    EXPECT_EQ(label("PlayButton", "Label"), "PLAY");
    EXPECT_EQ(label("PointsPanel", "Points"), "POINTS: 0");
    EXPECT_EQ(label("MainScreen", "ShowcaseCaption"), "POLICE ROBOT");
    screens::changeSetting(w, screens::Setting::Language, 0);
    w.runFrames(1, 1.0 / 60);
    EXPECT_EQ(label("PlayButton", "Label"), "开始游戏");
    EXPECT_EQ(label("PointsPanel", "Points"), "积分：0");
    EXPECT_EQ(label("MainScreen", "ShowcaseCaption"), "警用机器人");
    prefs().close();
    fs::remove_all(dir);
    setLogToStderr(true);
}

// The event lines of a run without their times (a briefing typed in another language takes
// another time to read).
std::string eventsOf(const std::string& args) {
    const std::string cmd = std::string(IRONSHIFT_EXE) + " " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) text.append(buf.data(), n);
    pclose(p.release());
    std::string lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        lines += line.substr(std::min(line.find(' ') + 1, line.size())) + "\n";
        at = end + 1;
    }
    return lines;
}

// The host and the logs read the game's reports, not the player's language: a won mission says
// the same, line for line, in both (only when: the briefing's typewriter runs as long as its text).
TEST(Languages, HostReportsAndLogLinesAreTheSameInEitherLanguage) {
    const fs::path dir = fs::temp_directory_path() / ("ironshift-lang-run-" + std::to_string(::getpid()));
    std::string runs[2];
    for (int language = 0; language < 2; ++language) {
        fs::remove_all(dir);
        runs[language] = eventsOf("--headless --level 0 --autopilot --events --save-dir " + dir.string() +
                                  " --set-int settings.language=" + std::to_string(language));
    }
    fs::remove_all(dir);
    EXPECT_NE(runs[0].find("gameover win"), std::string::npos);
    EXPECT_NE(runs[0].find(" host "), std::string::npos);
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace ironshift
