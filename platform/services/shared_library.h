// Opening a shared library at run time, for a dependency only one option needs (the Java VM of
// the desktop host bridge), so the executable starts without it.
#pragma once
#include <string>
#include <vector>

namespace ir {

struct OpenedLibrary {
    void* handle = nullptr;      // null when no candidate opened with every symbol
    std::vector<void*> symbols;  // in the order asked for
    std::string path;            // the candidate that opened
    std::string error;           // when handle is null: every candidate tried and why it failed
};

// Tries `candidates` in order (a path, or a bare name for the dynamic linker's search) and keeps
// the first that opens and has all of `symbols`. The library stays loaded for the process.
OpenedLibrary openFirstLibrary(const std::vector<std::string>& candidates,
                               const std::vector<std::string>& symbols);

// Where a Java VM's libjvm.so is looked for: $JAVA_HOME's (when `javaHome` is set), the one the
// build found (`builtWith`, may be empty), the system's default Java, then the linker's search.
std::vector<std::string> jvmLibraryCandidates(const char* javaHome, const std::string& builtWith);

}  // namespace ir
