// One run of the game from parsed options: saved progress, the engine, the first scene, and
// the windowed or headless frame loop. Returns the process exit status.
#pragma once
#include "app/options.h"

namespace ironshift {

int runSession(const Options& options);

}  // namespace ironshift
