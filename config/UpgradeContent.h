#pragma once
// Authored values of the battle's upgrades (content/upgrades.json).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

struct UpgradeContent {};

struct UpgradeContentResult {
  std::optional<UpgradeContent> content;
  std::string error;
};

UpgradeContentResult LoadUpgradeContent(const std::filesystem::path& dir);

}  // namespace vd
