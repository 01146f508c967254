#pragma once
// Reaches the coroutine support of whichever standard library we build with.
#if __has_include(<coroutine>)
#include <coroutine>
namespace rt::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace rt::coro
#else
#include <experimental/coroutine>
namespace rt::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace rt::coro
#endif
