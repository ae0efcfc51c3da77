// Shared bits of the fuzz targets: a quiet log, a scratch folder per process, and a world with
// the whole engine and every game class, built once and emptied after each input.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/log/log.h"

namespace ir::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own under the system's temporary folder, created on first use.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        // Memory-backed when there is one: the store's syncs would otherwise set the pace.
        std::error_code ec;
        auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                  : std::filesystem::temp_directory_path();
        auto d = base / ("ironshift-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignore;
            std::filesystem::remove_all(scratchDir(), ignore);
        });
        return d;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Log lines cost more than the code under test; the targets keep stderr for real reports.
inline void quietLog() { setLogToStderr(false); }

}  // namespace ir::fuzz
