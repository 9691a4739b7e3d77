/*
 * Translates keys and event types to and from their recording names by scanning two constant
 * tables. Both directions read the same table, so a name produced by one function is understood by
 * its partner. An unknown name gives an empty optional.
 */
#include "engine/input/InputEvent.h"

#include <array>
#include <utility>

namespace eng {

namespace {
// The row count is written by hand and must match the rows. With 13 declared and 12 given, the
// last row would be filled in as Key::Left with an empty name, and an empty name would then read
// as Left.
constexpr std::array<std::pair<Key, std::string_view>, 12> kKeyNames{{
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::A, "a"},
    {Key::D, "d"},
    {Key::Space, "space"},
    {Key::Enter, "enter"},
    {Key::R, "r"},
    {Key::N, "n"},
    {Key::P, "p"},
    {Key::Escape, "escape"},
    {Key::T, "t"},
    {Key::F12, "f12"},
}};
constexpr std::array<std::pair<InputEvent::Type, std::string_view>, 5> kTypeNames{{
    {InputEvent::Type::PointerDown, "down"},
    {InputEvent::Type::PointerMove, "move"},
    {InputEvent::Type::PointerUp, "up"},
    {InputEvent::Type::KeyDown, "key"},
    {InputEvent::Type::KeyUp, "keyup"},
}};

template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return "";
}

template <class E, size_t N>
std::optional<E> ValueOf(const std::array<std::pair<E, std::string_view>, N>& table,
                         std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return std::nullopt;
}
}  // namespace

std::string_view KeyName(Key key) {
  return NameOf(kKeyNames, key);
}
std::optional<Key> KeyFromName(std::string_view name) {
  return ValueOf(kKeyNames, name);
}
std::string_view EventTypeName(InputEvent::Type type) {
  return NameOf(kTypeNames, type);
}
std::optional<InputEvent::Type> EventTypeFromName(std::string_view name) {
  return ValueOf(kTypeNames, name);
}

}  // namespace eng
