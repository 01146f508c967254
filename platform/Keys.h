#pragma once
// Keyboard keys the game and its scripts know by name.
#include <optional>
#include <string_view>

namespace rt {

enum class Key {
  Escape,
  Space,
  Return,
  Backspace,
  Tab,
  F11,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
};

// "Escape", "Space", "Return", "Backspace", "Tab", "F11", "0".."9", "A".."Z" (case-insensitive).
std::optional<Key> ParseKey(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace rt
