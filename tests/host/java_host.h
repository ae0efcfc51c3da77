// The stand-in Java host for end-to-end tests: one JVM per test process over the compiled
// stand-in class, which writes every text it receives to a log file of this process.
#pragma once
#ifdef IR_TEST_HOST_CLASSPATH
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/jni_bridge.h"

namespace ir::test {

inline std::filesystem::path javaHostLogFile() {
    static std::filesystem::path file = std::filesystem::temp_directory_path() /
                                        ("ironshift-host-" + std::to_string(::getpid()) + ".log");
    return file;
}

// Started by the first test that needs it and kept for the rest of the process.
inline std::shared_ptr<HostBridge> javaHostBridge() {
    static std::shared_ptr<HostBridge> bridge = startDesktopJvmBridge(
        IR_TEST_HOST_CLASSPATH, {"-Dironshift.host.log=" + javaHostLogFile().string(), "-Xcheck:jni"});
    return bridge;
}

// Every line the Java host wrote: "#created" for each construction, then each text received.
inline std::vector<std::string> javaHostLines() {
    std::vector<std::string> lines;
    std::ifstream in(javaHostLogFile());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace ir::test
#endif
