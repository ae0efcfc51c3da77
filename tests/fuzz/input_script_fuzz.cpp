// The --input timeline: any text is either a timeline or refused with "line N: why". An
// accepted timeline is in time (or frame) order with finite times and values, and each line
// names its button, key, axis or widget unless it is a mouse movement or a frame time.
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
    uint64_t lastFrame = 0;
    for (auto& a : actions) {
        if (!std::isfinite(a.time) || a.time < 0 || a.time < last) __builtin_trap();
        // Every action names what it acts on, except a mouse movement and a frame time.
        using Kind = ironshift::InputAction::Kind;
        const bool named = a.kind != Kind::Mouse && a.kind != Kind::FrameTime;
        if (a.name.empty() == named) __builtin_trap();
        if (a.frame && (*a.frame < lastFrame || a.frame.has_value() != actions.front().frame.has_value()))
            __builtin_trap();
        if (!std::isfinite(a.value) || !std::isfinite(a.value2)) __builtin_trap();
        last = a.time;
        lastFrame = a.frame.value_or(0);
    }
    return 0;
}
