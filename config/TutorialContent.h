#pragma once
// Authored values of the battle's tutorial (content/tutorial.json).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace vd {

struct TutorialStep {
  std::string text;
  rt::Vec2 arrow{};  // the arrow's anchored position, from the centre of the screen (y down)
  // Which way the arrow points at what the step shows: "down", "up", "left" or "right".
  std::string points = "down";
  // The control the arrow points at, by its object name (none: the arrow stays at `arrow`). The
  // arrow keeps to it wherever the screen's shape or a touch screen's larger controls put it,
  // `arrow` being its place beside the control on the reference screen.
  std::string target{};
};

struct TutorialContent {
  // Clears the whole store when a battle starts (a developer's fresh start).
  bool forceShow = false;
  // The step "shown last" when a battle starts; the battle shows the one after it.
  int currentIndex = -1;
  std::vector<TutorialStep> steps;  // at least the four steps 0 to 3
  std::string dialogText;           // the closing dialog of step 3
  std::string dialogCaption;        // its control, which ends the tutorial
  // Where the step's text and the closing dialog sit, from the centre of the screen (y down),
  // apart so that neither covers the other.
  struct Box {
    float x = 0, y = 0, width = 0, height = 0, fontSize = 0;
  };
  Box text{0, -200, 1000, 140, 48};
  Box dialog{0, 150, 900, 360, 0};
};

struct TutorialContentResult {
  std::optional<TutorialContent> content;
  std::string error;
};

TutorialContentResult LoadTutorialContent(const std::filesystem::path& dir);
// The same from text; `source` names it in the message. Returns the first problem, "" if none.
std::string ParseTutorialContent(std::string_view text, std::string_view source,
                                 TutorialContent& out);

}  // namespace vd
