// The store's SQLite connection, for platform services that keep their own tables in the same
// database file. Only platform code includes this; statements always bind their values.
#pragma once
#include <sqlite3.h>

#include "platform/store/store.h"

namespace ir {

struct Store::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* select = nullptr;  // one key's row
};

}  // namespace ir
