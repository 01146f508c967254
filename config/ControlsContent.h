#pragma once
// Authored values of the battle's controls (content/controls.json).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct ControlsContent {};

struct ControlsContentResult {
  std::optional<ControlsContent> content;
  std::string error;
};

ControlsContentResult LoadControlsContent(const std::filesystem::path& dir);

}  // namespace vd
