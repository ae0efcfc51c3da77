/*
 * Constructing a run starts the game through a shell pipe and returns at once, so several missions
 * can play side by side. finish() then drains the pipe, collects the exit status and passes the
 * text to parseMissionEvents(). The destructor closes the pipe if finish() has not done so.
 * expectMissionWon() looks only at the finished outcome.
 */
#include "tests/support/mission_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace ir::test {
namespace fs = std::filesystem;

MissionRun::MissionRun(const std::string& exe, int level, const std::string& extra, const std::string& name) {
    const fs::path save = fs::temp_directory_path() / ("ironshift_" + name);
    fs::remove_all(save);
    fs::create_directories(save);
    const std::string cmd = exe + " --headless --events --level " + std::to_string(level) + " --save-dir " +
                            save.string() + " " + extra + " 2>/dev/null";
    m_pipe = popen(cmd.c_str(), "r");
}

MissionRun::~MissionRun() {
    if (m_pipe) pclose(m_pipe);
}

MissionOutcome MissionRun::finish() {
    if (!m_pipe) return {};
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, m_pipe)) output.append(buf, n);
    const int status = pclose(m_pipe);
    // Cleared so the destructor does not close the pipe again; a second finish() returns a default
    // outcome.
    m_pipe = nullptr;
    MissionOutcome o = parseMissionEvents(output);
    // -1 stands for anything but a normal exit, such as an end by signal.
    o.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

MissionOutcome parseMissionEvents(const std::string& output) {
    MissionOutcome o;
    o.output = output;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream w(line);
        double t;
        std::string kind, text;
        // Skips lines that do not begin with a number and a word.
        if (!(w >> t >> kind)) continue;
        std::getline(w, text);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        if (kind == "objective") o.objectives.push_back(text);
        // From "12.5 gameover lose time out" come result "lose", cause "time out" and at 12.5;
        // later gameover lines change nothing.
        if (kind == "gameover" && o.result.empty()) {
            const size_t space = text.find(' ');
            o.result = text.substr(0, space);
            if (space != std::string::npos) o.cause = text.substr(space + 1);
            o.at = t;
        }
    }
    return o;
}

void expectMissionWon(const MissionOutcome& o, double timeLimit, int objectives) {
    EXPECT_EQ(o.result, "win");
    EXPECT_EQ(o.exitStatus, 0);
    // The briefing takes a few seconds before the countdown starts; the win must come well
    // before the limit would have run out.
    EXPECT_GT(o.at, 0);
    EXPECT_LT(o.at, timeLimit);
    ASSERT_EQ(int(o.objectives.size()), objectives) << "every objective reported once, in order";
    for (int k = 0; k < objectives; ++k)
        EXPECT_EQ(o.objectives[size_t(k)], std::to_string(k + 1) + "/" + std::to_string(objectives));
}

}  // namespace ir::test
