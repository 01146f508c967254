/*
 * Translates between key names and Key values by position. The name tables list their entries in
 * the enum's order, so a table index plus the first key of its run gives the key, and subtracting
 * that key gives the index back.
 */
#include "platform/Keys.h"

#include <array>
#include <cctype>

namespace rt {
namespace {

// Must match the enum from Escape on: ParseKey casts the index straight to Key.
constexpr std::array<std::string_view, 6> kSpecialNames = {"Escape",    "Space", "Return",
                                                           "Backspace", "Tab",   "F11"};
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::optional<Key> ParseKey(std::string_view name) {
  for (size_t i = 0; i < kSpecialNames.size(); ++i)
    if (EqualsIgnoringCase(name, kSpecialNames[i])) return static_cast<Key>(i);
  if (name.size() != 1) return std::nullopt;
  // For "g" this yields 'G', index 6 in kLetters, hence Key::A + 6, which is Key::G.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (auto d = kDigits.find(c); d != std::string_view::npos)
    return static_cast<Key>(static_cast<int>(Key::Num0) + static_cast<int>(d));
  if (auto l = kLetters.find(c); l != std::string_view::npos)
    return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(l));
  return std::nullopt;
}

// The returned view points into the constant tables, so it stays valid.
std::string_view KeyName(Key key) {
  const int k = static_cast<int>(key);
  if (k < static_cast<int>(kSpecialNames.size())) return kSpecialNames[k];
  if (key <= Key::Num9) return kDigits.substr(k - static_cast<int>(Key::Num0), 1);
  return kLetters.substr(k - static_cast<int>(Key::A), 1);
}

}  // namespace rt
