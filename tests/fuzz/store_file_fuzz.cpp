// Opening saved progress from whatever bytes are on disk: the input is split into the store
// file and its write-ahead log. Opening never fails hard; the store either reads the file or
// moves it aside and starts fresh, and a write afterwards reads back. SQLite reads and writes
// the files in memory (memory_files.h): the bytes are under test, not the disk.
#include <cstring>

#include "platform/store/store.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (ir::fuzz::quietLog(), ir::fuzz::useMemoryFiles(), true);
    (void)once;
    namespace fs = std::filesystem;
    const fs::path dir = ir::fuzz::scratchDir() / "store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    uint16_t split = 0;
    if (size >= 2) std::memcpy(&split, data, 2);
    const std::string_view rest = ir::fuzz::asText(data + std::min<size_t>(size, 2), size - std::min<size_t>(size, 2));
    const size_t dbSize = std::min<size_t>(rest.size(), split);
    ir::fuzz::writeFile(dir / "progress.db", rest.substr(0, dbSize));
    if (dbSize < rest.size()) ir::fuzz::writeFile(dir / "progress.db-wal", rest.substr(dbSize));

    ir::Store store;
    const bool persistent = store.open(dir / "progress.db");
    for (auto& e : store.entries()) (void)store.getFloat(e.key);
    store.setInt("UnlockedLevels", 3);
    if (store.getInt("UnlockedLevels") != 3) __builtin_trap();
    store.close();
    if (ir::Store again; persistent && again.open(dir / "progress.db") &&
                         again.getInt("UnlockedLevels") != 3)
        __builtin_trap();  // a store that opened for writing kept the value it was given
    return 0;
}
