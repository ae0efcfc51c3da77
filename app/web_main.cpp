// The browser build's entry point. The page calls main with its address's query string read as
// the command line (app/url_args.h), after it has mounted the persisted folder that holds the
// saved progress. Frames then run on the browser's animation frames: one per frame in a window,
// a batch per callback when headless (so a long autopilot run keeps the page responsive and its
// event lines stream to the console). Every game event also goes to the page (Module.onGameEvent),
// which keeps the latest game-over outcome in the document title; the run's end goes to
// Module.onExit. Each committed write of saved progress is followed by a sync of the persisted
// folder to the browser's storage.
#include <emscripten.h>
#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/url_args.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/store/store_db.h"
#include "platform/ui/ui_system.h"

// clang-format off
EM_JS(void, ir_page_event, (const char* kind, const char* text), {
    try {
        if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(kind), UTF8ToString(text));
    } catch (e) {
        console.error('the page failed on a game event: ' + e);
    }
});

EM_JS(char*, ir_page_query, (), {
    return allocateUTF8(String(Module.query || ""));
});

EM_JS(void, ir_page_exit, (int status), {
    if (Module.onExit) Module.onExit(status);
});

// Writes the persisted folder to the browser's storage; a sync asked for while one runs
// follows it. A refused or full storage is said once on the page; the game keeps its progress
// in memory and tries again on the next write.
// The file system's sync sends only files whose modification time is newer than the stored
// copy's, in milliseconds: a file written twice within one millisecond, the first write synced
// in between, would keep its stale copy (and the store's database and log would no longer
// match). So every file of the folder gets a new, later time first, and each sync sends the
// whole folder as it is at that moment, in one storage transaction.
EM_JS(void, ir_page_sync, (), {
    if (!Module.persistRoot) return;
    if (Module.syncing) { Module.syncAgain = true; return; }
    const stamp = Math.max(Date.now(), (Module.syncStamp || 0) + 1);
    Module.syncStamp = stamp;
    const touch = (dir) => {
        for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..') continue;
            const path = dir + '/' + name;
            if (FS.isDir(FS.stat(path).mode)) touch(path);
            else FS.utime(path, stamp, stamp);
        }
    };
    try {
        touch(Module.persistRoot);
    } catch (e) {
        console.error('saved progress: cannot mark the files for storage: ' + e);
    }
    Module.syncing = true;
    if (Module.onSyncing) Module.onSyncing();
    FS.syncfs(false, (err) => {
        Module.syncing = false;
        if (err) {
            if (Module.onStorageError) Module.onStorageError(String(err && (err.message || err.name || err)));
        }
        if (Module.syncAgain) {
            Module.syncAgain = false;
            _ironshift_sync_now();
        } else if (!err && Module.onSynced) {
            Module.onSynced();
        }
    });
});
// clang-format on

namespace {

using namespace ironshift;

constexpr double kHeadlessBatchMs = 30;  // wall time of frames per callback, headless

Session* g_session = nullptr;
sqlite3* g_hooked = nullptr;

// Called by SQLite after every commit in WAL mode. Keeps SQLite's own automatic checkpoint
// (this hook takes its place) and asks for a sync.
int afterCommit(void*, sqlite3* db, const char*, int pages) {
    if (pages >= 1000) sqlite3_wal_checkpoint(db, nullptr);
    ir_page_sync();
    return SQLITE_OK;
}

// The store may reopen its file (a damaged one moved aside): hook whatever connection is open.
void hookStore() {
    ir::Store::Db* db = ir::prefs().db();
    sqlite3* handle = db ? db->handle : nullptr;
    if (handle == g_hooked) return;
    g_hooked = handle;
    if (handle) sqlite3_wal_hook(handle, afterCommit, nullptr);
    ir_page_sync();
}

void endRun(int status) {
    emscripten_cancel_main_loop();
    ir_page_exit(status);
}

void frame() {
    try {
        hookStore();
        bool more = true;
        if (g_session->headless()) {
            double start = emscripten_get_now();
            while ((more = g_session->frame()) && emscripten_get_now() - start < kHeadlessBatchMs) {
            }
        } else {
            more = g_session->frame();
        }
        hookStore();
        if (!more) endRun(g_session->finish());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ironshift: internal failure: %s\n", e.what());
        endRun(1);
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ironshift_sync_now() { ir_page_sync(); }

// Diagnostics for the page (the browser tests): "x y z" of a named object's world position, or
// "" when there is no such object. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ironshift_object_position(const char* name) {
    static std::string text;
    text.clear();
    ir::World* world = g_session ? g_session->world() : nullptr;
    if (ir::Object* o = world && name ? world->find(name) : nullptr) {
        glm::vec3 p = o->transform().position();
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.3f %.3f %.3f", double(p.x), double(p.y), double(p.z));
        text = buffer;
    }
    return text.c_str();
}

// Diagnostics for the page (the browser tests): the UI's safe area in drawable pixels, "left
// bottom right top" (origin bottom-left), or "" before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ironshift_safe_area() {
    static std::string text;
    text.clear();
    ir::World* world = g_session ? g_session->world() : nullptr;
    if (ir::UiSystem* u = world ? ir::ui(*world) : nullptr) {
        ir::UiRect r = u->safeArea();
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.0f %.0f %.0f %.0f", double(r.min.x), double(r.min.y), double(r.max.x),
                      double(r.max.y));
        text = buffer;
    }
    return text.c_str();
}

int main(int, char**) {
    char* query = ir_page_query();
    UrlArgs url = argsFromQuery(query ? query : "");
    std::free(query);
    ParseResult parsed;
    if (url.error.empty()) parsed = parseOptions(url.args);
    std::string error = url.error.empty() ? parsed.error : url.error;
    if (!error.empty()) {
        std::fprintf(stderr, "ironshift: %s\n", error.c_str());
        ir_page_exit(2);
        return 2;
    }
    if (parsed.options.help || parsed.options.version) {
        std::fputs(parsed.options.help ? helpText() : versionText(), stdout);
        std::fputs("\n", stdout);
        ir_page_exit(0);
        return 0;
    }
    ir::addEventSink([](std::string_view kind, std::string_view text) {
        ir_page_event(std::string(kind).c_str(), std::string(text).c_str());
    });
    g_session = new Session;
    try {
        if (std::optional<int> done = g_session->start(parsed.options)) {
            hookStore();
            std::fflush(stdout);
            ir_page_exit(*done);
            return *done;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ironshift: internal failure: %s\n", e.what());
        ir_page_exit(1);
        return 1;
    }
    hookStore();
    // A window draws on the browser's animation frames; headless batches follow each other at
    // once (animation frames stop in a hidden tab).
    emscripten_set_main_loop(frame, 0, false);
    if (g_session->headless()) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 1);
    return 0;
}
