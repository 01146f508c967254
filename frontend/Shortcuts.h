#pragma once
// The desktop's keyboard shortcuts. Each one presses a control of the scene by its object name
// through the event system, exactly as a click would, so a hidden or covered control ignores
// it and the game code does not know keys from clicks.
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Keys.h"

namespace fe {

struct Shortcut {
  rt::Key key;
  std::string_view control;  // the object name of the control it presses
  bool held = false;         // pressed while the key is down, released with it
  std::string_view hint;     // what the key's badge on the control reads
};

// Every shortcut, in the order they are tried: for a key with several controls (P and Space
// pause or resume), the first control that shows takes it.
std::span<const Shortcut> Shortcuts();

// The badge text for a control, or empty when no key presses it.
std::string_view HintFor(std::string_view controlName);

// Turns shortcut keys into pointer presses on their controls, posted to the engine: a key goes
// down, the pointer goes down on the control's centre (and up again at once, unless the
// shortcut is held), then back to where the mouse is.
class KeyboardShortcuts {
 public:
  // False when no control of the key shows.
  bool KeyDown(rt::Engine& engine, rt::Key key, rt::Vec2 mouse);
  void KeyUp(rt::Engine& engine, rt::Key key, rt::Vec2 mouse);

 private:
  std::map<rt::Key, rt::Vec2> held_;  // keys held down on a control, and where
};

// The key that mutes and unmutes the sound, remembered in the preference store.
inline constexpr rt::Key kMuteKey = rt::Key::M;
inline constexpr std::string_view kMutePref = "desktopMuted";

}  // namespace fe
