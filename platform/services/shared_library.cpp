/*
 * Loads a library at run time by trying candidates in turn, and builds the candidate list for a
 * Java VM. The result carries either a handle with its resolved symbols or a text collecting why
 * each candidate failed.
 */
#include "platform/services/shared_library.h"

#include <dlfcn.h>

namespace ir {

OpenedLibrary openFirstLibrary(const std::vector<std::string>& candidates,
                               const std::vector<std::string>& symbols) {
    OpenedLibrary lib;
    std::string failures;
    for (const std::string& c : candidates) {
        // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_GLOBAL offers
        // the library's symbols to libraries loaded afterwards.
        void* handle = dlopen(c.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = dlerror();
            failures.append("\n  ").append(why ? why : c);
            continue;
        }
        std::vector<void*> found;
        std::string missing;
        for (const std::string& s : symbols) {
            found.push_back(dlsym(handle, s.c_str()));
            if (!found.back()) missing.append(" ").append(s);
        }
        if (missing.empty()) {
            lib.handle = handle;
            lib.symbols = std::move(found);
            lib.path = c;
            return lib;
        }
        failures.append("\n  ").append(c).append(": lacks").append(missing);
        // The addresses in `found` are dropped along with this handle, before the next candidate
        // is tried.
        dlclose(handle);
    }
    lib.error = "tried:" + failures;
    return lib;
}

std::vector<std::string> jvmLibraryCandidates(const char* javaHome, const std::string& builtWith) {
    std::vector<std::string> c;
    // An empty value counts as unset, or the path would start at /lib.
    if (javaHome && *javaHome) c.push_back(std::string(javaHome) + "/lib/server/libjvm.so");
    if (!builtWith.empty()) c.push_back(builtWith);
    c.push_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
    c.push_back("libjvm.so");
    return c;
}

}  // namespace ir
