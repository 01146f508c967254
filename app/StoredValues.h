#pragma once
// Stored values the game cannot use (an upgrade level of 7, "levels_played" of a million, a
// negative tutorial step) read as their defaults, one message each, and are never sold or
// paid for: the row stays in the file until the game writes that key again.
#include "config/Content.h"
#include "platform/PrefStore.h"

namespace vd {

void SetAsideUnusableValues(rt::PrefStore& prefs, const Content& content);

}  // namespace vd
