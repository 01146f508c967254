#pragma once
// Authored values of the battle's tutorial (content/tutorial.json).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct TutorialContent {};

struct TutorialContentResult {
  std::optional<TutorialContent> content;
  std::string error;
};

TutorialContentResult LoadTutorialContent(const std::filesystem::path& dir);

}  // namespace vd
