/*
 * Checks picture and sound names against fixed tables, and joins the same tables into text for
 * messages. A picture must equal a listed name or be a numbered upgrade picture, while a sound
 * only has to contain a listed word. A name added to a table is therefore both accepted and
 * listed.
 */
#include "config/KnownNames.h"

#include <array>
#include <charconv>

namespace vd {
namespace {

constexpr std::array<std::string_view, 18> kSprites = {
    "button",   "panel",      "ring",        "cooldown", "healthbar", "arrow",
    "arrow.up", "arrow.left", "arrow.right", "star_on",  "star_off",  "lock",
    "checkbox", "tick",       "coin",        "energy",   "backdrop",  "plate"};

// The upgrade screen's pictures are numbered 0 to 21.
constexpr int kLastUpgradePicture = 21;

// The words the synthesizer picks a sound family by; a name is known when it holds one.
constexpr std::array<std::string_view, 27> kClipWords = {
    "click", "tab",       "animation_in", "animation_out", "victory",  "defeat", "bow",
    "rifle", "shot",      "gun",          "sword",         "swing",    "slash",  "spear",
    "throw", "destroyed", "explo",        "_attack",       "death",    "hit",    "music_",
    "horn",  "warning",   "energy",       "coins",         "purchase", "refused"};

}  // namespace

bool IsKnownSprite(std::string_view name) {
  if (name.starts_with("upgrade.")) {
    const std::string_view digits = name.substr(8);
    int index = -1;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars stops at the first character that is no digit, so comparing `stop` with the end
    // refuses "upgrade.1x". The last test refuses "upgrade.07" but keeps "upgrade.0".
    return !digits.empty() && digits.size() <= 2 && error == std::errc{} &&
           stop == digits.data() + digits.size() && index >= 0 && index <= kLastUpgradePicture &&
           (digits.size() == 1 || digits[0] != '0');
  }
  for (std::string_view known : kSprites)
    if (known == name) return true;
  return false;
}

bool IsKnownClip(std::string_view name) {
  // Matches anywhere in the name and by exact case: "big_hit_2" passes through "hit". An empty
  // word would match every name, so the array's size must equal its number of words.
  for (std::string_view word : kClipWords)
    if (name.find(word) != std::string_view::npos) return true;
  return false;
}

std::string KnownSpritesInWords() {
  std::string out;
  for (std::string_view known : kSprites)
    out += (out.empty() ? "" : ", ") + std::string(known);
  // This range is written out, so it must change together with kLastUpgradePicture.
  return out + " or upgrade.0 to upgrade.21";
}

std::string KnownClipWordsInWords() {
  std::string out;
  for (std::string_view word : kClipWords)
    out += (out.empty() ? "" : ", ") + std::string(word);
  return out;
}

}  // namespace vd
