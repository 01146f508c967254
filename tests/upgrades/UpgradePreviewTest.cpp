// What the upgrade screen says a level gives: the stat now and after the next level, as the
// defenders work it out when a battle starts.
#include "upgrades/UpgradePreview.h"

#include <gtest/gtest.h>

namespace {

using vd::DefenceType;
using vd::UpgradeType;

TEST(UpgradePreview, SaysTheStatNowAndAfterTheNextLevelAndMarksTheLast) {
  vd::UpgradeBases bases;
  bases.defenders[0] = {100, 36, 20, 2};  // an archer: health, damage, range, speed
  bases.defenders[4] = {500, 40, 30, 5};  // the tower, reloading in 5 s
  const struct {
    DefenceType d;
    UpgradeType u;
    int level;
    const char* says;
  } cases[] = {
      {DefenceType::Archer, UpgradeType::Damage, 0, "Damage 36 \u2192 54"},
      {DefenceType::Archer, UpgradeType::Damage, 1, "Damage 54 \u2192 60"},
      {DefenceType::Archer, UpgradeType::Health, 3, "Health 175 \u2192 180"},
      {DefenceType::Archer, UpgradeType::Damage, 4, "Damage 64 (max)"},
      {DefenceType::Archer, UpgradeType::Speed, 0, "Speed 2 \u2192 3"},
      {DefenceType::Tower, UpgradeType::Damage, 1, "Damage 60 \u2192 66"},
      {DefenceType::Tower, UpgradeType::Speed, 2, "Reload 3 s \u2192 2 s"},
      {DefenceType::Dragon, UpgradeType::Damage, 2, "Damage 272 \u2192 278"},
      {DefenceType::Dragon, UpgradeType::Speed, 1, "Fire every 2.2 s \u2192 2 s"},
      {DefenceType::Dragon, UpgradeType::Health, 0, ""},  // nothing to sell
      {DefenceType::Dragon, UpgradeType::Range, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vd::StatPreview(c.d, c.u, c.level, bases, 272, 2.2f), c.says)
        << static_cast<int>(c.d) << "/" << static_cast<int>(c.u) << " at " << c.level;
}

}  // namespace
