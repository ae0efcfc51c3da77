// What a player sees: the main menu and one frame of every mission, drawn in a real window,
// are not blank (many distinct colours) and show the HUD. Needs a display (CI starts Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include <stb/stb_image.h>

namespace {
namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::set<uint32_t> colours;        // distinct colours, quantised to 5 bits a channel
    std::set<uint32_t> cornerColours;  // the top-left corner, where the HUD sits
};

Picture take(const std::string& args, const fs::path& png) {
    std::string cmd = std::string(IRONSHIFT_EXE) + " " + args + " --screenshot " + png.string() +
                      " >/dev/null 2>&1";
    Picture p;
    fs::remove(png);
    (void)std::system(cmd.c_str());  // the picture is the result; the run's own status is not checked here
    int n = 0;
    unsigned char* px = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
    if (!px) return p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const unsigned char* c = px + 3 * (size_t(y) * p.w + x);
            uint32_t q = uint32_t(c[0] >> 3) << 10 | uint32_t(c[1] >> 3) << 5 | uint32_t(c[2] >> 3);
            p.colours.insert(q);
            if (x < p.w / 6 && y < p.h / 8) p.cornerColours.insert(q);
        }
    stbi_image_free(px);
    return p;
}

TEST(Screenshots, MenuAndEveryMissionAreDrawnWithTheirHud) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    fs::path dir = fs::temp_directory_path() / ("ironshift-shots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string common = "--save-dir " + (dir / "save").string() + " --frames 20";
    Picture menu = take("--scene MainMenu " + common, dir / "menu.png");
    ASSERT_GT(menu.w, 0) << "no picture of the main menu";
    EXPECT_GE(menu.colours.size(), 40u);
    for (int level = 0; level < 12; ++level) {
        Picture p = take("--level " + std::to_string(level) + " " + common,
                         dir / ("level" + std::to_string(level) + ".png"));
        ASSERT_GT(p.w, 0) << "no picture of mission " << level;
        EXPECT_GE(p.colours.size(), 40u) << "mission " << level << " looks blank";
        // The pause button and the mission number sit in the top-left corner over the world.
        EXPECT_GE(p.cornerColours.size(), 4u) << "mission " << level << " has no HUD";
    }
    fs::remove_all(dir);
}

}  // namespace
