// Saved progress on SQLite. Values are cached in memory for reads; each write is its own
// committed transaction in WAL mode, so a killed process keeps everything written before it.
#include "platform/store/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/log/log.h"
#include "platform/store/store_db.h"

namespace ir {
namespace fs = std::filesystem;

namespace {
// Marks the database as ours, so a foreign SQLite file is never mistaken for progress.
constexpr int kApplicationId = 0x49524F4E;  // "IRON"

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int queryInt(sqlite3* db, const char* sql, int* rc = nullptr) {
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
    if (rc) *rc = r;
    return value;
}

bool isDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}
bool isReadOnlyCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_IOERR;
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
    d.upsert = d.remove = nullptr;
    if (d.handle) sqlite3_close_v2(d.handle);
    d.handle = nullptr;
}
}  // namespace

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
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (fs::is_directory(file, ec)) moveAside(file, "a folder stands where the store file should be");
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult r = openDb(file);
        if (r == OpenResult::Ok) return true;
        close();
        m_values.clear();
        if (r == OpenResult::Unwritable) {
            loadReadOnly(file);
            logError("saved progress: " + file.string() +
                     " cannot be written; progress is kept in memory only this session");
            return false;
        }
        moveAside(file, "the store file is damaged or not ours");
    }
    logError("saved progress: cannot create " + file.string() + "; progress is kept in memory only");
    return false;
}

Store::OpenResult Store::openDb(const fs::path& file) {
    m_db = std::make_unique<Db>();
    int rc = sqlite3_open_v2(file.c_str(), &m_db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unwritable;
    sqlite3* db = m_db->handle;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);

    queryInt(db, "PRAGMA schema_version", &rc);
    if (rc != SQLITE_OK) return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unwritable;
    sqlite3_stmt* check = nullptr;
    bool healthy = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        healthy = text && std::string_view(text) == "ok";
    }
    sqlite3_finalize(check);
    if (!healthy) return OpenResult::Damaged;

    int appId = queryInt(db, "PRAGMA application_id");
    int tables = queryInt(db, "SELECT count(*) FROM sqlite_master");
    if (appId != kApplicationId && !(appId == 0 && tables == 0)) return OpenResult::Damaged;

    // A file the system lets us write that SQLite still opens read-only declares a newer file
    // format (its header's write version): it reads, but would refuse every save.
    if (sqlite3_db_readonly(db, "main") == 1)
        return ::access(file.c_str(), W_OK) == 0 ? OpenResult::Damaged : OpenResult::Unwritable;

    char* err = nullptr;
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) return isReadOnlyCode(rc) ? OpenResult::Unwritable : OpenResult::Damaged;
    exec(db, "PRAGMA synchronous=NORMAL");
    if (appId == 0) {
        std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId);
        if (!exec(db, sql.c_str())) return OpenResult::Unwritable;
    }
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                     "is_float INTEGER NOT NULL, int_value INTEGER NOT NULL, "
                     "float_value REAL NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        return isDamageCode(sqlite3_errcode(db)) ? OpenResult::Damaged : OpenResult::Unwritable;
    }
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, is_float, int_value, float_value) VALUES(?,?,?,?) "
                           "ON CONFLICT(key) DO UPDATE SET is_float=excluded.is_float, "
                           "int_value=excluded.int_value, float_value=excluded.float_value",
                           -1, &m_db->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key=?", -1, &m_db->remove, nullptr) !=
            SQLITE_OK)
        return OpenResult::Damaged;

    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, is_float, int_value, float_value FROM prefs", -1, &all,
                           nullptr) != SQLITE_OK)
        return OpenResult::Damaged;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        if (!key) continue;
        Entry e{key, sqlite3_column_int(all, 1) != 0, sqlite3_column_int(all, 2),
                float(sqlite3_column_double(all, 3))};
        m_values[e.key] = e;
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) return OpenResult::Damaged;
    // Proves the folder and file take writes now rather than failing at the first save.
    if (!exec(db, "BEGIN IMMEDIATE") || !exec(db, "COMMIT")) return OpenResult::Unwritable;
    return OpenResult::Ok;
}

void Store::loadReadOnly(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, is_float, int_value, float_value FROM prefs", -1,
                               &all, nullptr) == SQLITE_OK) {
            while (sqlite3_step(all) == SQLITE_ROW) {
                auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
                if (key)
                    m_values[key] = {key, sqlite3_column_int(all, 1) != 0, sqlite3_column_int(all, 2),
                                     float(sqlite3_column_double(all, 3))};
            }
        }
        sqlite3_finalize(all);
    }
    sqlite3_close_v2(db);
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

int Store::getInt(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    return it->second.isFloat ? int(it->second.floatValue) : it->second.intValue;
}

float Store::getFloat(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    return it->second.isFloat ? it->second.floatValue : float(it->second.intValue);
}

void Store::setInt(std::string_view key, int value) { write({std::string(key), false, value, 0}); }

void Store::setFloat(std::string_view key, float value) {
    write({std::string(key), true, 0, value});
}

void Store::write(const Entry& e) {
    m_values[e.key] = e;
    if (!persistent()) return;
    sqlite3_stmt* st = m_db->upsert;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, e.key.data(), int(e.key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, e.isFloat ? 1 : 0);
    sqlite3_bind_int(st, 3, e.intValue);
    sqlite3_bind_double(st, 4, double(e.floatValue));
    journal('?', e);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) journal('=', e);
    else
        logError("saved progress: writing '" + e.key + "' failed: " + sqlite3_errmsg(m_db->handle));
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
