// One run of the game from parsed options: saved progress, the engine, the first scene, and
// the windowed or headless frame loop. Returns the process exit status.
#pragma once
#include <memory>
#include <optional>

#include "app/options.h"

namespace ir {
class World;
}

namespace ironshift {

int runSession(const Options& options);

// The same run in its three parts, for a host that owns the frame loop (the browser asks for
// one frame per animation frame): runSession is start, frame until false, finish.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens progress, the engine and the first scene. An exit status when the run ends here
    // (a listing, --check, a usage error); nothing when frames follow.
    std::optional<int> start(const Options& options);
    // One frame; false once the run is over (limit reached, window closed).
    bool frame();
    // Final state and figures; the exit status.
    int finish();
    bool headless() const;
    // The run's world once started (the browser page's diagnostics read object positions).
    ir::World* world() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace ironshift
