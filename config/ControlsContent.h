#pragma once
// Authored values of the battle's controls (content/controls.json).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/ScreensContent.h"

namespace vd {

struct ControlsContent {
  float dragSensitivity = 1;  // the drag panel's scale of drag to movement
  ControlLayout fastForward{"FastForward", ">>", {{1, 1}, {-40, -30}, {180, 120}}};
  // The HUD's speed control (its caption is followed by the speed, "Speed 2x") and the
  // "next wave now" control.
  ControlLayout speed{"CycleSpeed", "Speed", {{1, 1}, {-240, -30}, {220, 120}}};
  ControlLayout nextWave{"CallNextWave", "Next wave", {{1, 1}, {-40, -170}, {220, 100}}};
  struct Clips {
    std::string buttonClick, tabClick, animationIn, animationOut;
  } clips;
  struct Fps {
    bool enabled = false;
    float frequency = 1;
  } fpsCounter;
  struct Screenshot {
    bool enabled = false;
    int quality = 1;   // 1 (LOW) to 5 (FANTASTIC)
    std::string path;  // empty: the aid's own default folder
    std::string fileName = "Screenshot";
  } screenshot;
};

struct ControlsContentResult {
  std::optional<ControlsContent> content;
  std::string error;
};

// Reads dir/controls.json.
ControlsContentResult LoadControlsContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseControlsContent(std::string_view text, std::string_view source,
                                 ControlsContent& out);

}  // namespace vd
