#pragma once
// Escape, the desktop's back key: it closes the topmost panel as the panel's own close control
// does, goes back from the level selection, and pauses or resumes a running battle. Nothing
// happens where no panel takes it (the main menu, a battle's end) or while an ad that does not
// yet offer its close covers the screen.
#include <span>
#include <string_view>

#include "platform/Object.h"

namespace vd {

struct BackStep {
  std::string_view panel;    // an object that shows while the step applies
  std::string_view control;  // what Escape presses then; empty: Escape does nothing there
};

// Tried in this order, topmost first; the first panel that shows decides.
std::span<const BackStep> BackSteps();

class BackKey : public rt::Behaviour {
 public:
  void Update() override;
  // What one press of Escape does now: the step taken, or null when no panel shows.
  static const BackStep* Back(rt::Engine& engine);
};

}  // namespace vd
