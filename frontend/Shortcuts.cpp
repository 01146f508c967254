#include "frontend/Shortcuts.h"

#include <array>

namespace fe {
namespace {

using rt::Key;

constexpr std::array kShortcuts = {
    Shortcut{Key::Num1, "SpawnArcher", false, "1"},
    Shortcut{Key::Num2, "SpawnRifleman", false, "2"},
    Shortcut{Key::Num3, "SpawnSwordman", false, "3"},
    Shortcut{Key::Num4, "SpawnSpearman", false, "4"},
    Shortcut{Key::W, "SpawnLabor", false, "W"},
    Shortcut{Key::U, "ShowUI.3", false, "U"},
    // Resume comes first: with the pause panel up, the HUD's pause control is covered.
    Shortcut{Key::P, "Resume", false, "P"},
    Shortcut{Key::P, "ShowUI.5", false, "P"},
    Shortcut{Key::Space, "Resume", false, "P"},
    Shortcut{Key::Space, "ShowUI.5", false, "P"},
    Shortcut{Key::F, "FastForward", true, "F"},
};

}  // namespace

std::span<const Shortcut> Shortcuts() {
  return kShortcuts;
}

std::string_view HintFor(std::string_view controlName) {
  for (const Shortcut& s : kShortcuts)
    if (s.control == controlName) return s.hint;
  return {};
}

}  // namespace fe
