#pragma once
// The one place that includes the coroutine header: libc++ 13 only has the experimental one.
#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif
