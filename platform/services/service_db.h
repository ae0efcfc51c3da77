// The services' own tables (leaderboard scores, scheduled notifications) in the saved-progress
// database, so one file holds everything the player owns. When the store runs in memory the
// tables live in a private in-memory database for the rest of the run. Internal to services.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace ir::svcdb {

using Param = std::variant<int64_t, double, std::string>;
using Row = std::vector<Param>;  // columns read back as int64, double or text

// The connection with the services' tables created; nullptr only if SQLite itself failed.
sqlite3* connection();
// Runs one fixed statement with bound parameters; false (logged) on failure.
bool exec(const char* sql, std::initializer_list<Param> params = {});
// Runs a query and returns its rows.
std::vector<Row> query(const char* sql, std::initializer_list<Param> params = {});

inline int64_t asInt(const Param& p) { return std::holds_alternative<int64_t>(p) ? std::get<int64_t>(p) : 0; }
inline double asReal(const Param& p) {
    if (auto* d = std::get_if<double>(&p)) return *d;
    if (auto* i = std::get_if<int64_t>(&p)) return double(*i);
    return 0;
}
inline std::string asText(const Param& p) {
    return std::holds_alternative<std::string>(p) ? std::get<std::string>(p) : std::string();
}

}  // namespace ir::svcdb
