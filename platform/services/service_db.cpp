// Services' tables on the store's connection; see service_db.h.
#include "platform/services/service_db.h"

#include "platform/log/log.h"
#include "platform/store/store_db.h"

namespace ir::svcdb {

namespace {
// Runs the services' SQL on the store's SQLite connection, falling back to a private in-memory
// database when the store has none or refuses the tables. exec and query both fetch the connection
// anew, which also creates missing tables, then prepare, bind, step and finalize one statement.
// Rows written to the fallback last only as long as the process and are not copied to the store.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores("
    "  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    "  reported_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications("
    "  id INTEGER PRIMARY KEY, title TEXT NOT NULL, body TEXT NOT NULL,"
    "  scheduled_at INTEGER NOT NULL, fire_at INTEGER NOT NULL, repeat_seconds INTEGER NOT NULL,"
    "  color_r INTEGER NOT NULL, color_g INTEGER NOT NULL, color_b INTEGER NOT NULL,"
    "  color_a INTEGER NOT NULL, sound INTEGER NOT NULL, vibrate INTEGER NOT NULL,"
    "  lights INTEGER NOT NULL, large_icon TEXT NOT NULL);";

// Kept open once created, because each new ":memory:" connection would start as an empty database.
sqlite3* g_memory = nullptr;

sqlite3* memoryConnection() {
    if (!g_memory && sqlite3_open(":memory:", &g_memory) != SQLITE_OK) {
        logError(std::string("services database: ") + sqlite3_errmsg(g_memory));
        // A failed open can still leave a handle, which supplies the error message and then has to
        // be closed. Resetting it to null lets the next call try again.
        sqlite3_close(g_memory);
        g_memory = nullptr;
    }
    return g_memory;
}

bool bind(sqlite3_stmt* st, std::initializer_list<Param> params) {
    // SQLite numbers its parameters from 1, not 0.
    int i = 1;
    for (const Param& p : params) {
        int rc;
        if (auto* v = std::get_if<int64_t>(&p)) rc = sqlite3_bind_int64(st, i, *v);
        else if (auto* d = std::get_if<double>(&p)) rc = sqlite3_bind_double(st, i, *d);
        else {
            const std::string& s = std::get<std::string>(p);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
            // parameter's lifetime.
            rc = sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
        ++i;
    }
    return true;
}
}  // namespace

sqlite3* connection() {
    Store::Db* db = prefs().db();
    sqlite3* c = db && db->handle ? db->handle : memoryConnection();
    // The store may have been reopened on another file since the last call: the statements
    // are cheap, so every use makes sure of the tables.
    if (c) {
        char* err = nullptr;
        if (sqlite3_exec(c, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
            logError(std::string("services tables: ") + (err ? err : "unknown error"));
            sqlite3_free(err);
            // The saved-progress file refused the tables (read-only): keep them in memory.
            if (c != g_memory) {
                // Reached only when the refusing connection was not already the fallback.
                c = memoryConnection();
                if (c && sqlite3_exec(c, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
            }
        }
    }
    return c;
}

bool exec(const char* sql, std::initializer_list<Param> params) {
    sqlite3* c = connection();
    if (!c) return false;
    sqlite3_stmt* st = nullptr;
    // Binding is tried only on a statement that compiled; on failure st may still be null, which
    // sqlite3_finalize accepts.
    bool ok = sqlite3_prepare_v2(c, sql, -1, &st, nullptr) == SQLITE_OK && bind(st, params);
    if (ok) {
        int rc;
        // Any rows are stepped over unread; only SQLITE_DONE counts as success.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        ok = rc == SQLITE_DONE;
    }
    // The message is read before finalizing, while it still describes the failed call.
    if (!ok) logError(std::string("services database: ") + sqlite3_errmsg(c));
    sqlite3_finalize(st);
    return ok;
}

// Returns rows with values in the order of the selected columns. An empty result can mean no
// matches or a failure, which the caller cannot tell apart.
std::vector<Row> query(const char* sql, std::initializer_list<Param> params) {
    std::vector<Row> rows;
    sqlite3* c = connection();
    if (!c) return rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) != SQLITE_OK || !bind(st, params)) {
        logError(std::string("services database: ") + sqlite3_errmsg(c));
        sqlite3_finalize(st);
        return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row row;
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row.emplace_back(int64_t(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
            // Everything else is read as text, and a NULL column becomes an empty string.
            default: {
                const unsigned char* t = sqlite3_column_text(st, i);
                // The text is fetched before its byte count, so the count refers to the converted
                // UTF-8 form.
                row.emplace_back(t ? std::string(reinterpret_cast<const char*>(t),
                                                 size_t(sqlite3_column_bytes(st, i)))
                                   : std::string());
            }
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

}  // namespace ir::svcdb
