// Saved progress on SQLite. Values are cached in memory for reads; each write is its own
// committed transaction in WAL mode, so a killed process keeps everything written before it.
// Another running copy of the game may share the file: opening waits for it rather than taking
// its locks for damage, and compare-and-replace writes read the file again.
#include "platform/store/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/log/log.h"
#include "platform/store/store_db.h"

namespace ir {
namespace fs = std::filesystem;

namespace {
// Marks the database as ours, so a foreign SQLite file is never mistaken for progress.
constexpr int kApplicationId = 0x49524F4E;  // "IRON"
// How long opening keeps trying while another copy holds the file, and how long each statement
// waits for a lock before it gives up.
constexpr auto kOpenPatience = std::chrono::seconds(3);
constexpr int kBusyTimeoutMs = 2000;
// Retries of an I/O error that may pass (a journal another copy was just removing).
constexpr int kIoRetries = 4;

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int queryInt(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* st = nullptr;
    int value = -1;
    int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (r == SQLITE_OK) {
        r = sqlite3_step(st);
        if (r == SQLITE_ROW) {
            value = sqlite3_column_int(st, 0);
            r = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    *rc = r;
    return value;
}

// Opt-in journal for the kill tests (IRONSHIFT_STORE_JOURNAL=FILE; off by default): one line
// "? TYPE VALUE KEY" as a write starts and "= TYPE VALUE KEY" once it is committed, so a tool
// that kills the game knows what the store must hold.
void journal(char mark, const Store::Entry& e) {
    static const int fd = [] {
        const char* path = std::getenv("IRONSHIFT_STORE_JOURNAL");
        return path && *path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (fd < 0) return;
    char value[32];
    if (e.isFloat) std::snprintf(value, sizeof value, "float %.9g", double(e.floatValue));
    else std::snprintf(value, sizeof value, "int %d", e.intValue);
    std::string line = std::string(1, mark) + " " + value + " " + e.key + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
}

void closeDb(Store::Db& d) {
    sqlite3_finalize(d.upsert);
    sqlite3_finalize(d.remove);
    sqlite3_finalize(d.select);
    d.upsert = d.remove = d.select = nullptr;
    if (d.handle) sqlite3_close_v2(d.handle);
    d.handle = nullptr;
}

// Numbers in the file may come from another program or an older game; they are narrowed to
// what the game reads, clamped into range with a warning.
int narrowInt(sqlite3_int64 v, std::string_view key) {
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v >= lo && v <= hi) return int(v);
    logWarning("saved progress: '" + std::string(key) + "' holds " + std::to_string(v) +
               ", beyond a 32-bit integer; read as " + std::to_string(v < lo ? lo : hi));
    return v < lo ? lo : hi;
}
float narrowFloat(double v, std::string_view key) {
    constexpr double hi = std::numeric_limits<float>::max();
    if (std::abs(v) <= hi) return float(v);
    const float clamped = std::isnan(v) ? 0.0f : float(std::copysign(hi, v));
    logWarning("saved progress: '" + std::string(key) + "' holds a number beyond a float; read as " +
               std::to_string(clamped));
    return clamped;
}

// One row of "SELECT key, is_float, int_value, float_value".
Store::Entry readRow(sqlite3_stmt* st, const char* key) {
    return {key, sqlite3_column_int(st, 1) != 0, narrowInt(sqlite3_column_int64(st, 2), key),
            narrowFloat(sqlite3_column_double(st, 3), key)};
}

// Why the store must not open `file`: SQLite follows a symbolic link and keeps its journal,
// log and lock files beside the name it was given, so a link (to a device, say) or anything but
// a regular file there would have it write beside or through its target.
std::string refusedPlace(const fs::path& file) {
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const fs::path p = file.string() + side;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || st.type() == fs::file_type::not_found) continue;
        if (fs::is_symlink(st)) return p.string() + " is a symbolic link";
        if (!fs::is_regular_file(st)) return p.string() + " is not a regular file";
    }
    return {};
}

// A file: URI for `file`, with the characters URIs reserve escaped.
std::string fileUri(const fs::path& file) {
    std::string out = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c));
            out += hex;
        }
    }
    return out;
}

// Reads every row of the prefs table into `values`; false if the table could not be read.
bool readAll(sqlite3* db, std::map<std::string, Store::Entry, std::less<>>& values, int* rc) {
    sqlite3_stmt* all = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT key, is_float, int_value, float_value FROM prefs", -1, &all, nullptr);
    if (*rc != SQLITE_OK) return false;
    std::map<std::string, Store::Entry, std::less<>> read;
    while ((*rc = sqlite3_step(all)) == SQLITE_ROW) {
        auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        if (key) read[key] = readRow(all, key);
    }
    sqlite3_finalize(all);
    if (*rc != SQLITE_DONE) return false;
    values = std::move(read);
    return true;
}
}  // namespace

// What an SQLite result code says about the file. Only the file's own content can be damage;
// locks, a full disk and I/O errors say nothing about it and never move it aside.
Store::Outcome Store::classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK: case SQLITE_ROW: case SQLITE_DONE: return Outcome::Ok;
        case SQLITE_NOTADB: case SQLITE_CORRUPT: case SQLITE_FORMAT: return Outcome::Damaged;
        case SQLITE_BUSY: case SQLITE_LOCKED: return Outcome::Busy;
        case SQLITE_FULL: return Outcome::Full;
        case SQLITE_READONLY: case SQLITE_CANTOPEN: case SQLITE_PERM: case SQLITE_AUTH: return Outcome::Unwritable;
        case SQLITE_IOERR: case SQLITE_NOMEM: case SQLITE_PROTOCOL: return Outcome::Transient;
        // Anything else (an unsupported file format, say) will not pass by waiting, and need
        // not be damage: a newer game's file is left as it is.
        default: return Outcome::Unusable;
    }
}

Store::Store() = default;
Store::~Store() { close(); }

bool Store::persistent() const { return m_db && m_db->handle; }

void Store::close() {
    if (m_db) closeDb(*m_db);
    m_db.reset();
}

bool Store::open(const fs::path& file) {
    close();
    m_values.clear();
    m_file = file;
    m_memoryReason.clear();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (fs::is_directory(fs::symlink_status(file, ec)))
        moveAside(file, "a folder stands where the store file should be");
    if (std::string why = refusedPlace(file); !why.empty()) {
        runInMemory(why);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kOpenPatience;
    bool movedAside = false;
    int ioRetries = 0;
    for (int attempt = 0;; ++attempt) {
        std::string detail;
        const Outcome r = openDb(file, detail);
        if (r == Outcome::Ok) return true;
        close();
        m_values.clear();
        const bool patient = std::chrono::steady_clock::now() < deadline;
        if (r == Outcome::Damaged && !movedAside) {
            moveAside(file, "the store file is damaged or not ours (" + detail + ")");
            movedAside = true;
            continue;
        }
        if ((r == Outcome::Busy && patient) || (r == Outcome::Transient && patient && ioRetries++ < kIoRetries)) {
            // Another copy is creating, converting or writing the file: give it a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10 << std::min(attempt, 4), 100)));
            continue;
        }
        switch (r) {
            case Outcome::Damaged: runInMemory("a fresh store cannot be created (" + detail + ")"); break;
            case Outcome::Busy: runInMemory("another copy of the game keeps it locked"); break;
            case Outcome::Full: runInMemory("the disk is full"); break;
            case Outcome::Transient: runInMemory("it cannot be read or written (" + detail + ")"); break;
            case Outcome::Unusable: runInMemory("it cannot be used (" + detail + ")"); break;
            default: runInMemory("it cannot be written (" + detail + ")"); break;
        }
        loadReadOnly(file);
        return false;
    }
}

void Store::runInMemory(const std::string& why) {
    m_memoryReason = why;
    logError("saved progress: " + m_file.string() + ": " + why +
             "; progress is kept in memory only this session");
}

Store::Outcome Store::openDb(const fs::path& file, std::string& detail) {
    m_db = std::make_unique<Db>();
    auto failed = [&](int rc) {
        detail = m_db->handle ? sqlite3_errmsg(m_db->handle) : sqlite3_errstr(rc);
        return classify(rc);
    };
    int rc = sqlite3_open_v2(file.c_str(), &m_db->handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3* db = m_db->handle;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    queryInt(db, "PRAGMA schema_version", &rc);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(check);
        return failed(rc);
    }
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const bool healthy = text && std::string_view(text) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
        detail = "integrity check failed";
        return Outcome::Damaged;
    }

    // A file the system lets us write that SQLite still opens read-only declares a newer file
    // format (its header's write version): it reads, but would refuse every save.
    if (sqlite3_db_readonly(db, "main") == 1) {
        detail = "read-only";
        return ::access(file.c_str(), W_OK) == 0 ? Outcome::Damaged : Outcome::Unwritable;
    }

    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    exec(db, "PRAGMA synchronous=NORMAL");
    // Marking and creating happen in one transaction, so a second copy opening at the same time
    // sees either an empty file or a finished store.
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    Outcome result = initialiseSchema(detail);
    if (result != Outcome::Ok) {
        exec(db, "ROLLBACK");
        return result;
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        exec(db, "ROLLBACK");
        return failed(rc);
    }
    if (!readAll(db, m_values, &rc)) return failed(rc);
    return Outcome::Ok;
}

// Inside the opening transaction: the file is ours (or empty), has its table, and the statements
// compile. A foreign file or one whose table has other columns is damage.
Store::Outcome Store::initialiseSchema(std::string& detail) {
    sqlite3* db = m_db->handle;
    auto failed = [&](int rc) {
        detail = sqlite3_errmsg(db);
        return classify(rc);
    };
    int rc = SQLITE_OK;
    const int appId = queryInt(db, "PRAGMA application_id", &rc);
    if (rc != SQLITE_OK) return failed(rc);
    const int tables = queryInt(db, "SELECT count(*) FROM sqlite_master", &rc);
    if (rc != SQLITE_OK) return failed(rc);
    if (appId != kApplicationId && !(appId == 0 && tables == 0)) {
        detail = "another program's database";
        return Outcome::Damaged;
    }
    if (appId == 0) {
        const std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId);
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                      "is_float INTEGER NOT NULL, int_value INTEGER NOT NULL, "
                      "float_value REAL NOT NULL)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, is_float, int_value, float_value) VALUES(?,?,?,?) "
                           "ON CONFLICT(key) DO UPDATE SET is_float=excluded.is_float, "
                           "int_value=excluded.int_value, float_value=excluded.float_value",
                           -1, &m_db->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key=?", -1, &m_db->remove, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT key, is_float, int_value, float_value FROM prefs WHERE key=?", -1,
                           &m_db->select, nullptr) != SQLITE_OK) {
        detail = std::string("the prefs table is not ours: ") + sqlite3_errmsg(db);
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

// Values for a session that cannot write: read through the write-ahead log when there is one
// (a run killed before its log was folded in keeps its last values there). Only when that cannot
// be opened (no lock file and no right to create one) is the main file read as it stands.
void Store::loadReadOnly(const fs::path& file) {
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = fileUri(file) + mode;
        bool done = false;
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            int rc = SQLITE_OK;
            done = readAll(db, m_values, &rc);
        }
        sqlite3_close_v2(db);
        if (done) return;
    }
}

void Store::moveAside(const fs::path& file, const std::string& why) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path target = file.string() + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n)
        target = file.string() + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ignore;
        fs::path p = file.string() + side;
        if (fs::exists(p, ignore)) fs::rename(p, target.string() + side, ignore);
    }
    if (ec)
        logError("saved progress: " + why + " (" + file.string() + "), and it could not be moved: " +
                 ec.message());
    else
        logError("saved progress: " + why + "; moved to " + target.string() + ", starting fresh");
}

int Store::asInt(const Entry& e) {
    if (!e.isFloat) return e.intValue;
    // Truncated toward zero as a cast would, but never beyond the integer range.
    const double v = std::trunc(double(e.floatValue));
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v >= lo && v <= hi) return int(v);
    const int clamped = v < lo ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    logWarning("saved progress: '" + e.key + "' holds a float beyond the integer range; read as " +
               std::to_string(clamped));
    return clamped;
}

int Store::getInt(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : asInt(it->second);
}

float Store::getFloat(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    return it->second.isFloat ? it->second.floatValue : float(it->second.intValue);
}

void Store::setInt(std::string_view key, int value) { write({std::string(key), false, value, 0}); }

void Store::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        logError("saved progress: '" + std::string(key) + "' not written: " + std::to_string(value) +
                 " is not a finite number");
        return;
    }
    write({std::string(key), true, 0, value});
}

bool Store::upsert(const Entry& e) {
    sqlite3_stmt* st = m_db->upsert;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, e.key.data(), int(e.key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, e.isFloat ? 1 : 0);
    sqlite3_bind_int(st, 3, e.intValue);
    sqlite3_bind_double(st, 4, double(e.floatValue));
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

void Store::write(const Entry& e) {
    m_values[e.key] = e;
    if (!persistent()) return;
    journal('?', e);
    if (upsert(e)) journal('=', e);
    else logError("saved progress: writing '" + e.key + "' failed: " + sqlite3_errmsg(m_db->handle));
}

bool Store::replaceInt(std::string_view key, int expected, int value) {
    if (!persistent()) {
        if (getInt(key) != expected) return false;
        setInt(key, value);
        return true;
    }
    sqlite3* db = m_db->handle;
    const std::string k(key);
    if (!exec(db, "BEGIN IMMEDIATE")) {
        logError("saved progress: '" + k + "' not updated: " + sqlite3_errmsg(db));
        return false;
    }
    // The value as the file holds it now, which another copy may have changed since the open.
    sqlite3_stmt* st = m_db->select;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, k.data(), int(k.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) m_values[k] = readRow(st, k.c_str());
    else if (rc == SQLITE_DONE) m_values.erase(k);
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        logError("saved progress: '" + k + "' not updated: " + sqlite3_errmsg(db));
        exec(db, "ROLLBACK");
        return false;
    }
    if (getInt(key) != expected) {
        exec(db, "ROLLBACK");
        return false;
    }
    const Entry fresh{k, false, value, 0};
    journal('?', fresh);
    if (!upsert(fresh) || !exec(db, "COMMIT")) {
        logError("saved progress: '" + k + "' not updated: " + sqlite3_errmsg(db));
        exec(db, "ROLLBACK");
        return false;
    }
    journal('=', fresh);
    m_values[k] = fresh;
    return true;
}

bool Store::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void Store::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    if (!persistent()) return;
    sqlite3_reset(m_db->remove);
    sqlite3_bind_text(m_db->remove, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_db->remove) != SQLITE_DONE)
        logError("saved progress: deleting a key failed: " + std::string(sqlite3_errmsg(m_db->handle)));
    sqlite3_reset(m_db->remove);
}

void Store::deleteAll() {
    m_values.clear();
    if (persistent() && !exec(m_db->handle, "DELETE FROM prefs"))
        logError("saved progress: clearing failed: " + std::string(sqlite3_errmsg(m_db->handle)));
}

void Store::writeThrough() {
    if (!persistent()) return;
    exec(m_db->handle, "PRAGMA wal_checkpoint(FULL)");
}

std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    for (auto& [k, e] : m_values) out.push_back(e);
    return out;
}

fs::path defaultStorePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "ironshift" / "progress.db";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "ironshift" / "progress.db";
    return fs::path("ironshift-data") / "progress.db";
}

Store& prefs() {
    static Store store;
    return store;
}

}  // namespace ir
