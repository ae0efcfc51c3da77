// The --input timeline: any text is either a timeline or refused with "line N: why". An
// accepted timeline is in time order with times and axis values in range.
#include <cmath>

#include "app/input_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ironshift::InputAction> actions;
    std::string error;
    const bool ok = ironshift::parseInputScript(std::string(ir::fuzz::asText(data, size)), actions, error);
    if (!ok) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    double last = 0;
    for (auto& a : actions) {
        if (!std::isfinite(a.time) || a.time < 0 || a.time < last || a.name.empty()) __builtin_trap();
        if (a.kind == ironshift::InputAction::Kind::Axis && !(a.value >= -1 && a.value <= 1))
            __builtin_trap();
        last = a.time;
    }
    return 0;
}
