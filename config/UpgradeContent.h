#pragma once
// Authored values of the battle's upgrades (content/upgrades.json).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

struct UpgradeContent {
  // Every other stat's prices in energy, from level 0 to 1 up to level 3 to 4.
  std::array<int, 4> upgradeCosts{};
  // The dragon's prices in energy, from level 0 to 1 up to level 3 to 4.
  std::array<int, 4> dragonUpgradeCosts{};
  // Sprite names of the info panel's pictures, by picture number (22 at least).
  std::vector<std::string> images;
  std::string unavailable;       // the title shown for a dragon stat that has nothing to sell
  std::string towerUnavailable;  // the same for the tower's strength, which nothing hurts
  std::array<std::string, 6> defenceTabs;  // captions, Archer to Dragon
  std::array<std::string, 4> upgradeTabs;  // captions, Health to Speed
  struct Layout {
    float boxWidth = 1500;
    float boxHeight = 960;
    float tabWidth = 220;
    float tabHeight = 80;
    float defenceTabsY = 180;
    float upgradeTabsY = 280;
    float pictureSize = 220;
    float infoY = 390;
    // The info panel's lines below its title: the stat now and after the next level, the
    // level, the price.
    float infoStatY = 70;
    float infoLevelY = 130;
    float infoCostY = 185;
  } layout;
};

struct UpgradeContentResult {
  std::optional<UpgradeContent> content;
  std::string error;
};

// Reads dir/upgrades.json.
UpgradeContentResult LoadUpgradeContent(const std::filesystem::path& dir);
// The same from JSON text; returns the first problem, empty when there is none.
std::string ParseUpgradeContent(std::string_view text, std::string_view source,
                                UpgradeContent& out);

}  // namespace vd
