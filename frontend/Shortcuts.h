#pragma once
// The desktop's keyboard shortcuts. Each one presses a control of the scene by its object name
// through the event system, exactly as a click would, so a hidden or covered control ignores
// it and the game code does not know keys from clicks.
#include <optional>
#include <span>
#include <string_view>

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

// The key that mutes and unmutes the sound, remembered in the preference store.
inline constexpr rt::Key kMuteKey = rt::Key::M;
inline constexpr std::string_view kMutePref = "desktopMuted";

}  // namespace fe
