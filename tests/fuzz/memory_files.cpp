// SQLite's file layer in memory for the store fuzz target; see memory_files.h.
#include "tests/fuzz/memory_files.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ir::fuzz {

namespace {

// One file's bytes, shared by the connections that have it open.
struct Node {
    std::string path;  // empty for SQLite's nameless temporary files
    std::string bytes;
    int opened = 0;
    bool dirty = false;
    bool deleted = false;
};

// The shared-memory index of a write-ahead log, by database path, while a connection maps it.
struct Shm {
    std::vector<std::unique_ptr<char[]>> regions;
    int mapped = 0;
};

std::map<std::string, std::shared_ptr<Node>>& openFiles() {
    static std::map<std::string, std::shared_ptr<Node>> files;
    return files;
}
std::map<std::string, Shm>& shms() {
    static std::map<std::string, Shm> all;
    return all;
}
struct File {
    sqlite3_file base;
    std::shared_ptr<Node>* node;  // owned; SQLite allocates File itself, without constructors
    bool mapsShm;
};
Node& nodeOf(sqlite3_file* f) { return **reinterpret_cast<File*>(f)->node; }

bool readDisk(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    out.resize(size_t(in.tellg()));
    in.seekg(0);
    return bool(in.read(out.data(), std::streamsize(out.size())));
}

void writeDisk(const Node& n) {
    std::ofstream out(n.path, std::ios::binary | std::ios::trunc);
    out.write(n.bytes.data(), std::streamsize(n.bytes.size()));
}

int fileClose(sqlite3_file* f) {
    auto* file = reinterpret_cast<File*>(f);
    Node& n = **file->node;
    if (--n.opened == 0 && !n.path.empty()) {
        if (n.dirty && !n.deleted) writeDisk(n);
        if (auto it = openFiles().find(n.path); it != openFiles().end() && it->second.get() == &n)
            openFiles().erase(it);
    }
    delete file->node;
    file->node = nullptr;
    return SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    const std::string& b = nodeOf(f).bytes;
    const size_t at = size_t(offset), want = size_t(amount);
    const size_t have = at < b.size() ? std::min(want, b.size() - at) : 0;
    if (have) std::memcpy(buf, b.data() + at, have);
    if (have == want) return SQLITE_OK;
    std::memset(static_cast<char*>(buf) + have, 0, want - have);  // as the real layer does
    return SQLITE_IOERR_SHORT_READ;
}

int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    Node& n = nodeOf(f);
    const size_t end = size_t(offset) + size_t(amount);
    if (n.bytes.size() < end) n.bytes.resize(end);
    std::memcpy(n.bytes.data() + offset, buf, size_t(amount));
    n.dirty = true;
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    Node& n = nodeOf(f);
    if (n.bytes.size() > size_t(size)) n.bytes.resize(size_t(size));
    n.dirty = true;
    return SQLITE_OK;
}

int fileSync(sqlite3_file*, int) { return SQLITE_OK; }
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = sqlite3_int64(nodeOf(f).bytes.size());
    return SQLITE_OK;
}
// One process, one connection at a time: every lock is granted.
int fileLock(sqlite3_file*, int) { return SQLITE_OK; }
int fileCheckReserved(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
int fileCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

int shmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
    auto* file = reinterpret_cast<File*>(f);
    Shm& shm = shms()[nodeOf(f).path];
    if (!file->mapsShm) {
        file->mapsShm = true;
        ++shm.mapped;
    }
    if (size_t(region) >= shm.regions.size()) {
        if (!extend) {
            *out = nullptr;
            return SQLITE_OK;
        }
        shm.regions.resize(size_t(region) + 1);
    }
    auto& r = shm.regions[size_t(region)];
    if (!r) r = std::make_unique<char[]>(size_t(regionSize));  // zeroed
    *out = r.get();
    return SQLITE_OK;
}
int shmLock(sqlite3_file*, int, int, int) { return SQLITE_OK; }
void shmBarrier(sqlite3_file*) { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
// The index goes with the last connection that maps it, as a real one is rebuilt by the next
// first opener.
int shmUnmap(sqlite3_file* f, int) {
    auto* file = reinterpret_cast<File*>(f);
    if (!file->mapsShm) return SQLITE_OK;
    file->mapsShm = false;
    auto it = shms().find(nodeOf(f).path);
    if (it != shms().end() && --it->second.mapped == 0) shms().erase(it);
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    2,         fileClose,        fileRead,   fileWrite,      fileTruncate, fileSync,
    fileSize,  fileLock,         fileLock,   fileCheckReserved, fileControl, fileSectorSize,
    fileCharacteristics, shmMap, shmLock,    shmBarrier,     shmUnmap,     nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    std::shared_ptr<Node> node;
    if (!name) {
        node = std::make_shared<Node>();
    } else if (auto it = openFiles().find(name); it != openFiles().end()) {
        node = it->second;
    } else {
        node = std::make_shared<Node>();
        node->path = name;
        if (!readDisk(node->path, node->bytes)) {
            if (!(flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
            node->dirty = true;  // created: it exists on disk once closed
        }
        openFiles().emplace(node->path, node);
    }
    ++node->opened;
    file->node = new std::shared_ptr<Node>(std::move(node));
    file->mapsShm = false;
    file->base.pMethods = &kMethods;
    if (outFlags) *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int) {
    if (auto it = openFiles().find(name); it != openFiles().end()) {
        it->second->deleted = true;
        openFiles().erase(it);
    }
    ::unlink(name);
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (openFiles().count(name)) *out = 1;
    else *out = ::access(name, flags == SQLITE_ACCESS_EXISTS ? F_OK : R_OK | W_OK) == 0;
    return SQLITE_OK;
}

// The scratch folder's paths are absolute already; relative ones are taken from the working folder.
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    std::string full = name;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return SQLITE_CANTOPEN;
        full = std::string(cwd) + "/" + full;
    }
    if (int(full.size()) >= size) return SQLITE_CANTOPEN;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return SQLITE_OK;
}

}  // namespace

void useMemoryFiles() {
    static sqlite3_vfs vfs = [] {
        // Statistics nobody reads, kept under a global lock; and no page cache allocated ahead
        // for each connection (20 pages, filled and quarantined by the address checker each time).
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_initialize();
        sqlite3_vfs v = *sqlite3_vfs_find(nullptr);  // randomness, time, sleep and the rest stay the system's
        v.szOsFile = int(sizeof(File));
        v.zName = "ironshift-fuzz-memory";
        v.pNext = nullptr;
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        return v;
    }();
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace ir::fuzz
