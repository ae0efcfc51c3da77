// C++20 coroutines under one name for every compiler the game builds with: the standard header
// where the library has it, else the experimental one (the browser build's clang 14 libc++),
// whose types are brought into std so the game's code reads the same everywhere.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
