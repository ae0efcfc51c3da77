// Work handed off the main thread: scene reads and navigation bakes. On the desktop it runs on
// a thread of its own; the browser build has no threads (they would need a cross-origin
// isolated page), so there the work runs at once and the future is ready when returned. Callers
// already treat a ready future the same either way: headless runs wait for it at a fixed frame.
#pragma once
#include <future>
#include <type_traits>
#include <utility>

namespace ir {

template <class F>
std::future<std::invoke_result_t<F>> runInBackground(F&& work) {
#ifdef __EMSCRIPTEN__
    std::promise<std::invoke_result_t<F>> done;
    try {
        done.set_value(std::forward<F>(work)());
    } catch (...) {
        done.set_exception(std::current_exception());
    }
    return done.get_future();
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

}  // namespace ir
