#pragma once

// The coroutine library under the name the compiler looks for: the standard one, or,
// where the standard library has not caught up with the compiler (the WebAssembly
// toolchain's), its experimental forerunner.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::co
#else
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::co
#endif
