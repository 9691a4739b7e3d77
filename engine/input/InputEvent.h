#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

// The keys the game answers to; every other key is ignored where it comes in.
enum class Key { Left, Right, A, D, Space, Enter, R, N, P, T, Escape, F12 };

// One thing the player did, as the game sees it whatever produced it (a mouse, a
// finger, the keyboard, the built-in player or a recording). Pointer positions are
// overlay pixels: x to the right and y up from the bottom-left corner, the same
// space the overlay's rectangles live in.
struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

  Type type = Type::PointerDown;
  Vec2 position{0, 0};
  Key key = Key::Space;

  static InputEvent Pointer(Type type, Vec2 position) { return {type, position, Key::Space}; }
  static InputEvent KeyPress(Key key, bool down) {
    return {down ? Type::KeyDown : Type::KeyUp, {0, 0}, key};
  }
  bool isPointer() const {
    return type == Type::PointerDown || type == Type::PointerMove || type == Type::PointerUp;
  }
  bool operator==(const InputEvent&) const = default;
};

// Lower-case names used in recordings ("left", "space", "f12").
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
std::string_view EventTypeName(InputEvent::Type type);
std::optional<InputEvent::Type> EventTypeFromName(std::string_view name);

}  // namespace eng
