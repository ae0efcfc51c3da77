// The saved-progress store: integers and floats under text keys, on SQLite in WAL mode. Every
// write is committed at once, so a killed process loses nothing; writeThrough() additionally
// forces it to stable storage. An absent key reads 0. A damaged or foreign file is moved aside
// (same name plus ".damaged-<time>") and the store starts fresh, logging an error. When the
// folder cannot be written the store keeps values in memory and says so in the log.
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

    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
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
    enum class OpenResult { Ok, Damaged, Unwritable };
    OpenResult openDb(const std::filesystem::path& file);
    void moveAside(const std::filesystem::path& file, const std::string& why);
    void loadReadOnly(const std::filesystem::path& file);
    void write(const Entry& e);
    std::unique_ptr<Db> m_db;
    std::filesystem::path m_file;
    std::map<std::string, Entry, std::less<>> m_values;  // every value, read from here
};

// Default file: $XDG_DATA_HOME/ironshift/progress.db, else ~/.local/share/ironshift/progress.db.
std::filesystem::path defaultStorePath();

// The process's saved-progress store (opened by the executable; in memory until then).
Store& prefs();

}  // namespace ir
