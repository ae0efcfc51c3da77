// A probe for the layer check: a file of a library that sits on ir_object but calls the loop
// above it. The include compiles (every library sees the whole source tree); the link refuses
// the call.
#include "platform/loop/random.h"

int probeObjectCallsLoop() { return ir::Random::range(0, 10); }
