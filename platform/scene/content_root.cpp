/*
 * Turns an environment value, the executable's folder and a configured data folder into an ordered
 * list of candidates, then picks the first that holds build.json. Candidates are normalised before
 * they are compared or tested, so the list of tried folders serves both as the duplicate filter
 * and as the text of the failure message. That list is filled whether or not a root was found.
 */
#include "platform/scene/content_root.h"

namespace ir {
namespace fs = std::filesystem;

namespace {
// The ".." steps are folded from the text alone: with the executable in /opt/g/bin,
// /opt/g/bin/../share/ironshift becomes /opt/g/share/ironshift and matches an installed folder of
// that name.
fs::path absoluteClean(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal();
}

bool holdsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "build.json", ec);
}
}  // namespace

ContentSearch findContentRoot(const char* envValue, const fs::path& exeDir,
                              const fs::path& installedDataDir) {
    std::vector<fs::path> candidates;
    if (envValue && *envValue) {
        candidates.push_back(envValue);
    } else if (!exeDir.empty()) {
        candidates.push_back(exeDir / "content");
        candidates.push_back(exeDir / ".." / "share" / "ironshift");
        if (!installedDataDir.empty()) candidates.push_back(installedDataDir);
    } else {
        // No executable path (a browser's file system): the working directory's content.
        candidates.push_back("content");
        if (!installedDataDir.empty()) candidates.push_back(installedDataDir);
    }
    ContentSearch s;
    for (const fs::path& c : candidates) {
        fs::path a = absoluteClean(c);
        bool seen = false;
        for (const fs::path& t : s.tried) seen = seen || t == a;
        if (seen) continue;
        s.tried.push_back(a);
        if (holdsContent(a)) {
            s.root = a;
            break;
        }
    }
    return s;
}

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::string describeContentSearch(const ContentSearch& s) {
    std::string text = "content not found (a folder holding build.json); looked in:";
    for (const fs::path& t : s.tried) text.append(" ").append(t.string());
    text += ". Set IRONSHIFT_CONTENT to the content folder.";
    return text;
}

}  // namespace ir
