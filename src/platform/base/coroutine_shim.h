// One name for the coroutine library: the standard header where the toolchain
// has it, the experimental one where it does not (Emscripten's libc++).
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace tt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace tt::coro
#else
#include <experimental/coroutine>
namespace tt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tt::coro
#endif
