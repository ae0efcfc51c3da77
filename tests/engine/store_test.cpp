// Saved progress: values persist across reopening, damaged or foreign files are moved aside,
// unwritable places fall back to memory; none of it crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/store_fixture.h"

namespace ir::test {
namespace {
namespace fs = std::filesystem;

TEST_F(StoreTest, ValuesPersistAcrossReopenAndAbsentKeysReadZero) {
    {
        // The scope closes the store before the second one opens, so the later reads come from the
        // file. The fixture leaves no folder behind, so open also has to create it.
        Store s;
        ASSERT_TRUE(s.open(file));
        s.setInt("level3", 2);
        s.setFloat("volume", 0.25f);
        s.setInt("gone", 1);
        s.deleteKey("gone");
    }
    Store s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("level3"), 2);
    EXPECT_EQ(s.getFloat("volume"), 0.25f);
    EXPECT_EQ(s.getInt("missing"), 0);
    EXPECT_FALSE(s.hasKey("gone"));
    // Only level3 and volume remain: the deleted key is gone, and reading "missing" did not create
    // an entry.
    EXPECT_EQ(s.entries().size(), 2u);
    // If the key were pasted into the SQL text, its quote would end the string early. Reading
    // level3 after the reopen shows that the table is still whole.
    s.setInt("key with 'quotes'; DROP TABLE prefs; --", 5);
    s.close();
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("key with 'quotes'; DROP TABLE prefs; --"), 5);
    EXPECT_EQ(s.getInt("level3"), 2);
}

TEST_F(StoreTest, DamagedForeignOrMisplacedFilesAreMovedAsideAndTheStoreStartsFresh) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {
        {"random bytes", [](const fs::path& f) { std::ofstream(f) << "this is not a database at all"; }},
        {"truncated", [](const fs::path& f) {
             { Store s; s.open(f); for (int i = 0; i < 200; ++i) s.setInt(std::string("k").append(std::to_string(i)), i); s.writeThrough(); }
             // SQLite page sizes are powers of two from 512 up, so 1500 bytes always ends inside a
             // page.
             fs::resize_file(f, 1500);
         }},
        {"foreign database", [](const fs::path& f) {
             // A sound SQLite database that lacks the store's own table, so it opens without error
             // and must be told apart by its contents.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"folder in its place", [](const fs::path& f) { fs::create_directories(f / "inner"); }},
        // A file format version newer than ours reads fine but refuses every write.
        {"newer write version", [](const fs::path& f) {
             { Store s; s.open(f); s.setInt("old", 1); s.writeThrough(); }
             // Byte 18 of the SQLite header is the write version, where 1 and 2 are the known
             // values. The read version in byte 19 stays as it was, so only writing is refused.
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary).seekp(18).put(char(3));
         }},
    };
    for (auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.damage(file);
        // Cleared so that the count of "moved to" below covers this case alone.
        logs.clear();
        Store s;
        EXPECT_TRUE(s.open(file)) << c.name;
        EXPECT_TRUE(s.persistent()) << c.name;
        s.setInt("fresh", 1);
        EXPECT_EQ(s.getInt("fresh"), 1) << c.name;
        EXPECT_GE(damagedCopies(), 1) << c.name;
        EXPECT_EQ(logs.count(LogLevel::Error, "moved to"), 1) << c.name;
        s.close();
        // The second open must accept the fresh file instead of moving it aside again.
        ASSERT_TRUE(s.open(file)) << c.name;
        EXPECT_EQ(s.getInt("fresh"), 1) << c.name << ": the fresh store keeps what it was given";
    }
}

TEST_F(StoreTest, ReadOnlyFolderKeepsProgressReadableAndRunsInMemory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    {
        Store s;
        ASSERT_TRUE(s.open(file));
        s.setInt("stars", 3);
    }
    // Without write permission on the folder, SQLite cannot create its side files there. The
    // fixture's destructor restores the owner's rights before it deletes the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    fs::remove(dir / "progress.db-wal");
    Store s;
    // False means that nothing will be saved, not that the store is unusable: the old value is
    // still read from the file.
    EXPECT_FALSE(s.open(file));
    EXPECT_EQ(s.getInt("stars"), 3);
    s.setInt("stars", 4);  // kept for the session
    EXPECT_EQ(s.getInt("stars"), 4);
    EXPECT_TRUE(logs.contains("kept in memory"));
}


TEST_F(StoreTest, PlaceThatCannotHoldAFolderRunsInMemory) {
    fs::create_directories(dir);
    // A regular file stands where the parent folder should be, so the folder cannot be created,
    // whatever the user's rights.
    std::ofstream(dir / "plainfile") << "x";
    Store s;
    EXPECT_FALSE(s.open(dir / "plainfile" / "progress.db"));
    EXPECT_FALSE(s.persistent());
    s.setInt("stars", 2);
    EXPECT_EQ(s.getInt("stars"), 2);
    EXPECT_TRUE(logs.contains("memory only"));
}

TEST_F(StoreTest, WritesSurviveAKillRightAfterThem) {
    for (int round = 1; round <= 3; ++round) {
        // The parent has no store open here, since the previous round's went out of scope. A
        // SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store s;
            s.open(file);
            s.setInt("round", round);
            // SIGKILL cannot be caught, so no destructor or close runs in the child. Both values
            // must be in the file by the time their set calls return.
            s.setFloat("exact", 0.1f * float(round));
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        Store s;
        ASSERT_TRUE(s.open(file));
        // From the second round on, the file already holds the previous number, so a lost write
        // would show up as round - 1.
        EXPECT_EQ(s.getInt("round"), round);
        EXPECT_EQ(s.getFloat("exact"), 0.1f * float(round));  // floats round-trip exactly
    }
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The database is created and closed before the forks, so the children compete over writes and
    // not over creating it.
    fs::create_directories(dir);
    { Store s; ASSERT_TRUE(s.open(file)); }
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            Store s;
            s.open(file);
            for (int i = 0; i < 200; ++i) s.setInt(std::string("p").append(std::to_string(k)).append("_").append(std::to_string(i)), i);
            // Leaves without unwinding: a child that returned would run the parent's checks and
            // the fixture's destructor, deleting the folder under the other child.
            _exit(0);
        }
    }
    for (pid_t p : kids) {
        int status = 0;
        waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Store s;
    ASSERT_TRUE(s.open(file));
    // The prefixes p0_ and p1_ keep the keys apart, so 2 times 200 entries must be there; fewer
    // would mean that one process overwrote or dropped the other's writes.
    EXPECT_EQ(s.entries().size(), 400u);
    EXPECT_EQ(s.getInt("p1_199"), 199);
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}
}  // namespace
}  // namespace ir::test
