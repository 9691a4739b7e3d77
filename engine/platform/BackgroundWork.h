#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace eng {

// Starts work that would stall a frame (reading and parsing a scene) off the main
// thread, where the platform has threads to spare. A browser page has none: there the
// work runs at once and the future is ready when this returns.
template <class F, class... Args>
auto StartInBackground(F&& work, Args&&... args) {
#ifdef __EMSCRIPTEN__
  using Result = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
  std::promise<Result> done;
  try {
    if constexpr (std::is_void_v<Result>) {
      std::invoke(std::forward<F>(work), std::forward<Args>(args)...);
      done.set_value();
    } else {
      done.set_value(std::invoke(std::forward<F>(work), std::forward<Args>(args)...));
    }
  } catch (...) {
    done.set_exception(std::current_exception());
  }
  return done.get_future();
#else
  return std::async(std::launch::async, std::forward<F>(work), std::forward<Args>(args)...);
#endif
}

}  // namespace eng
