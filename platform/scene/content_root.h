// Where the game's content lives, so the executable runs from any working directory: the
// IRONSHIFT_CONTENT folder when set, else `content` beside the executable (the build tree links
// it there), else the installed data folder (`<prefix>/share/ironshift`, found from the
// executable's own folder first so a moved prefix still works, then the configured prefix).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ir {

struct ContentSearch {
    std::filesystem::path root;                // empty when no candidate holds a build list
    std::vector<std::filesystem::path> tried;  // absolute, in the order they were looked at
};

// A folder is content when it holds build.json. `envValue` (may be null or empty) is
// $IRONSHIFT_CONTENT: when set it is the only candidate, so a mistyped value is reported rather
// than quietly replaced. `exeDir` empty means the executable's folder is unknown.
ContentSearch findContentRoot(const char* envValue, const std::filesystem::path& exeDir,
                              const std::filesystem::path& installedDataDir);

// The folder of the running executable, empty when the platform does not say.
std::filesystem::path executableDir();

// "content not found; looked in: A, B" for the player and the log.
std::string describeContentSearch(const ContentSearch& s);

}  // namespace ir
