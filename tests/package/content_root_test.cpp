// The content search: which folder wins, and that a failed search names every folder it tried.
#include "platform/scene/content_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/package/run_game.h"

namespace ir::test {
namespace {
namespace fs = std::filesystem;

// Builds a scratch tree for each test, named after the process id so that test processes running
// side by side don't share one. prefix/bin stands for the folder an installed executable sits in,
// and no folder holds content until a test puts it there.
class ContentSearchTest : public ::testing::Test {
protected:
    ContentSearchTest() {
        base = fs::temp_directory_path() / ("ironshift-search-" + std::to_string(::getpid()));
        fs::create_directories(base / "prefix" / "bin");
    }
    ~ContentSearchTest() override { fs::remove_all(base); }

    // A build.json holding an empty list is enough to make a folder win the search, so no real
    // content is needed here.
    void makeContent(const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "build.json") << "[]";
    }

    fs::path base;
};

TEST_F(ContentSearchTest, PicksTheFirstFolderHoldingABuildList) {
    struct Case {
        const char* name;
        std::vector<std::string> withContent;  // folders under base that hold a build list
        bool env;                              // IRONSHIFT_CONTENT set to base/env
        std::string expected;                  // folder under base, "" for none
    };
    // The first three rows each drop the winner of the row before, which proves the order: beside
    // the executable, then share/ironshift of its prefix, then the configured prefix.
    const std::vector<Case> cases = {
        {"beside the executable", {"prefix/bin/content", "prefix/share/ironshift", "installed"}, false,
         "prefix/bin/content"},
        {"the prefix the executable sits in", {"prefix/share/ironshift", "installed"}, false,
         "prefix/share/ironshift"},
        {"the configured prefix", {"installed"}, false, "installed"},
        {"the variable over everything", {"env", "prefix/bin/content"}, true, "env"},
        {"a variable naming no content is not replaced", {"prefix/bin/content"}, true, ""},
        {"nothing anywhere", {}, false, ""},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty tree, or a folder filled for an earlier row could win this
        // one.
        fs::remove_all(base);
        fs::create_directories(base / "prefix" / "bin");
        for (const std::string& d : c.withContent) makeContent(base / d);
        const std::string env = (base / "env").string();
        ContentSearch s = findContentRoot(c.env ? env.c_str() : nullptr, base / "prefix" / "bin", base / "installed");
        // No result is compared with an empty path on its own, because base / "" is still a path
        // under base and would not equal it.
        EXPECT_EQ(s.root, c.expected.empty() ? fs::path() : base / c.expected) << c.name;
        // The search ends at the folder it picks, so the winner is also the last one tried.
        if (!s.root.empty()) {
            EXPECT_EQ(s.tried.back(), s.root) << c.name;
        }
    }
}

TEST_F(ContentSearchTest, AFailedSearchNamesEveryFolderAbsolute) {
    // The executable's folder is passed as a relative path below, so the current folder must be
    // base for the absolute paths to come out as expected.
    fs::current_path(base);
    ContentSearch s = findContentRoot(nullptr, "prefix/bin", base / "installed");
    ASSERT_TRUE(s.root.empty());
    const std::vector<fs::path> expected = {base / "prefix/bin/content", base / "prefix/share/ironshift",
                                            base / "installed"};
    EXPECT_EQ(s.tried, expected);
    const std::string text = describeContentSearch(s);
    for (const fs::path& p : expected) EXPECT_NE(text.find(p.string()), std::string::npos) << text;
    EXPECT_NE(text.find("IRONSHIFT_CONTENT"), std::string::npos) << text;

    // Once the variable names a folder it is the only one tried, even though it holds nothing, and
    // it too is made absolute.
    ContentSearch relative = findContentRoot("some/where", "prefix/bin", base / "installed");
    EXPECT_EQ(relative.tried, std::vector<fs::path>{base / "some/where"});
}

// The real executable, started from a folder that has nothing to do with the game.
class ElsewhereTest : public ContentSearchTest {
protected:
    // Unsetting the variable keeps a setting in the developer's own shell from deciding the
    // result, and the data folder is pointed into the scratch tree.
    RunResult play(const fs::path& exe, const std::string& args) {
        return runShell("cd " + (base / "elsewhere").string() + " && env -u IRONSHIFT_CONTENT XDG_DATA_HOME=" +
                        (base / "data").string() + " " + exe.string() + " " + args);
    }
    // The folder must exist before play(), since a failed cd would keep the game from starting at
    // all.
    void SetUp() override { fs::create_directories(base / "elsewhere"); }
};

TEST_F(ElsewhereTest, TheBuiltGameFindsItsContentFromAnotherWorkingDirectory) {
    RunResult r = play(IRONSHIFT_EXE, "--headless --events --seconds 10 --offline");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene MainMenu"), std::string::npos) << r.out;
}

TEST_F(ElsewhereTest, AMovedExecutableFindsTheContentOfItsPrefixOrSaysWhereItLooked) {
    const fs::path exe = base / "prefix" / "bin" / "ironshift";
    fs::copy_file(IRONSHIFT_EXE, exe);
    RunResult missing = play(exe, "--headless --frames 1");
    EXPECT_EQ(missing.status, 2) << missing.out;
    EXPECT_NE(missing.out.find((base / "prefix/bin/content").string()), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find((base / "prefix/share/ironshift").string()), std::string::npos) << missing.out;

    fs::create_directories(base / "prefix" / "share");
    // A link saves copying the content; remove_all in the teardown deletes the link itself and
    // does not follow it into the source tree.
    fs::create_directory_symlink(fs::path(IRONSHIFT_SOURCE_DIR) / "content", base / "prefix/share/ironshift");
    RunResult found = play(exe, "--headless --events --seconds 10 --offline");
    EXPECT_EQ(found.status, 0) << found.out;
    EXPECT_NE(found.out.find("scene MainMenu"), std::string::npos) << found.out;
}

}  // namespace
}  // namespace ir::test
