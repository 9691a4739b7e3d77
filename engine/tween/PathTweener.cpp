/*
 * Takes over the accessors and the prebuilt path, so playing it generates no offsets.
 */
#include "engine/tween/PathTweener.h"

#include <utility>

namespace eng {

PathTweener::PathTweener(Getter getter, Setter setter, KeyframePath path, float duration)
    : TweenCore(duration),
      get_(std::move(getter)),
      set_(std::move(setter)),
      path_(std::move(path)) {}

}  // namespace eng
