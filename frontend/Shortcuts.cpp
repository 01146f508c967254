/*
 * Maps a key to pointer events at the centre of a named control, by walking one constant table in
 * order. KeyDown posts the press and, for a held entry, stores the point in held_. KeyUp releases
 * at that stored point, so a held key needs its KeyUp or the press is never ended. HintFor reads
 * badge texts from the same table.
 */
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
    // U toggles the upgrade screen: its Close first, since it covers the HUD's control.
    Shortcut{Key::U, "Upgrade/Close", false, "U"},
    Shortcut{Key::U, "ShowUI.3", false, "U"},
    Shortcut{Key::D, "Shoot", false, "D"},
    // Resume comes first: with the pause panel up, the HUD's pause control is covered.
    Shortcut{Key::P, "Resume", false, "P"},
    Shortcut{Key::P, "ShowUI.5", false, "P"},
    Shortcut{Key::Space, "Resume", false, "P"},
    Shortcut{Key::Space, "ShowUI.5", false, "P"},
    Shortcut{Key::F, "FastForward", true, "F"},
    // The settings: from the main menu, and from the pause panel.
    Shortcut{Key::O, "Settings", false, "O"},
    Shortcut{Key::O, "Pause/Settings", false, "O"},
    Shortcut{Key::T, "CycleSpeed", false, "T"},
    Shortcut{Key::N, "CallNextWave", false, "N"},
};

}  // namespace

std::span<const Shortcut> Shortcuts() {
  return kShortcuts;
}

std::string_view HintFor(std::string_view controlName) {
  // Resume and ShowUI.5 are listed under both P and Space, with the hint "P" each time, so
  // stopping at the first match gives the same badge.
  for (const Shortcut& s : kShortcuts)
    if (s.control == controlName) return s.hint;
  return {};
}

bool KeyboardShortcuts::KeyDown(rt::Engine& engine, rt::Key key, rt::Vec2 mouse) {
  using K = rt::InputEvent::Kind;
  auto pointer = [](K kind, rt::Vec2 at) {
    rt::InputEvent e{kind};
    e.position = at;
    return e;
  };
  for (const Shortcut& s : kShortcuts) {
    if (s.key != key) continue;
    rt::SceneObject* control = engine.Find(s.control);
    auto* rect = control ? control->GetComponent<rt::RectTransform>() : nullptr;
    // A name that Find does not return, or an object without a RectTransform, passes the key on to
    // its next entry, as from Upgrade/Close to ShowUI.3 for U.
    if (!rect) continue;
    const rt::Vec2 at = rect->ScreenRect().center();
    engine.Post(pointer(K::PointerDown, at));
    if (s.held) {
      // Kept so that KeyUp releases where the press landed, even if the control has moved or gone
      // since.
      held_[key] = at;
    } else {
      engine.Post(pointer(K::PointerUp, at));
      engine.Post(pointer(K::PointerMove, mouse));
    }
    return true;
  }
  return false;
}

void KeyboardShortcuts::KeyUp(rt::Engine& engine, rt::Key key, rt::Vec2 mouse) {
  const auto it = held_.find(key);
  // Keys whose click was completed in KeyDown have no entry here, so their release posts nothing.
  if (it == held_.end()) return;
  rt::InputEvent up{rt::InputEvent::Kind::PointerUp};
  up.position = it->second;
  engine.Post(up);
  rt::InputEvent back{rt::InputEvent::Kind::PointerMove};
  back.position = mouse;
  engine.Post(back);
  held_.erase(it);
}

}  // namespace fe
