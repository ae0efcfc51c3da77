// The saved-progress store: integers and floats under text keys, on SQLite in WAL mode. Every
// write is committed at once, so a killed process loses nothing; writeThrough() additionally
// forces it to stable storage. An absent key reads 0. A damaged or foreign file (one that is not
// a database, is corrupt or fails its integrity check) is moved aside (same name plus
// ".damaged-<time>") and the store starts fresh, logging an error. A second running copy of the
// game may use the same file: while it holds the file, opening waits and retries. When the file
// cannot be used (a folder that cannot be written, a full disk, a file kept locked, a symbolic
// link or device in its place) the store reads what it can, keeps values in memory, leaves the
// file alone and says why (memoryReason()).
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating folders) the file; false means the store runs in memory only.
    bool open(const std::filesystem::path& file);
    void close();
    bool persistent() const;
    const std::filesystem::path& file() const { return m_file; }
    // Why the last open() left the store in memory; empty when it is persistent or never opened.
    const std::string& memoryReason() const { return m_memoryReason; }

    // A float read as an integer is truncated, and clamped into the integer range.
    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    void setInt(std::string_view key, int value);
    // A value that is not finite is refused (logged, not written).
    void setFloat(std::string_view key, float value);
    // Writes `value` under `key` only if the value stored now is `expected` (absent reads 0),
    // reading it again from the file in the same transaction: a second running copy's writes
    // since the open count, and a stale copy cannot undo them. True when it wrote.
    bool replaceInt(std::string_view key, int expected, int value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    // Forces everything written so far to stable storage.
    void writeThrough();

    struct Entry {
        std::string key;
        bool isFloat;
        int intValue;
        float floatValue;
    };
    std::vector<Entry> entries() const;  // sorted by key

    // Other tables of the same database for platform services (leaderboard, notifications).
    // Runs `sql` with text parameters; only for the services' own fixed statements.
    struct Db;
    Db* db() const { return m_db.get(); }

private:
    enum class Outcome { Ok, Damaged, Busy, Transient, Full, Unwritable, Unusable };
    static Outcome classify(int sqliteResult);
    static int asInt(const Entry& e);
    Outcome openDb(const std::filesystem::path& file, std::string& detail);
    Outcome initialiseSchema(std::string& detail);
    void runInMemory(const std::string& why);
    void moveAside(const std::filesystem::path& file, const std::string& why);
    void loadReadOnly(const std::filesystem::path& file);
    bool upsert(const Entry& e);
    void write(const Entry& e);
    std::unique_ptr<Db> m_db;
    std::filesystem::path m_file;
    std::string m_memoryReason;
    std::map<std::string, Entry, std::less<>> m_values;  // every value, read from here
};

// Default file: $XDG_DATA_HOME/ironshift/progress.db, else ~/.local/share/ironshift/progress.db.
std::filesystem::path defaultStorePath();

// The process's saved-progress store (opened by the executable; in memory until then).
Store& prefs();

}  // namespace ir
