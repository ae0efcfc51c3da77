// SQLite's files in memory, for fuzzing what the store makes of a file's bytes rather than the
// disk under them. A file is read from disk when a connection first opens it and written back
// when the last one closes it, so what the store itself does with the files between opens
// (checking them, moving a damaged one aside) still happens on disk. Locks are always granted:
// the target opens one connection at a time in one process.
#pragma once

namespace ir::fuzz {

// Makes the in-memory layer SQLite's default; call before the first database is opened.
void useMemoryFiles();

}  // namespace ir::fuzz
