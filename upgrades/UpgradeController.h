#pragma once
// The upgrade screen: two rows of tabs pick a defender and a stat, the info panel shows the
// stat's level and the price of the next one, and the buy button sells it for energy. The
// levels themselves live with the defenders, in the preference store.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

enum class UpgradeType { Health = 1, Damage = 2, Range = 3, Speed = 4 };
enum class DefenceType {
  Archer = 1,
  Rifleman = 2,
  Swordman = 3,
  Spearman = 4,
  Tower = 5,
  Dragon = 6
};

// The stored level (0 to 4) of a defender's stat; 0 for a pair nothing sells.
int StoredUpgradeLevel(UpgradeType u, DefenceType d);

class UpgradeController : public rt::Behaviour {
 public:
  rt::Ref<rt::Image> image;
  std::vector<std::string> images;  // sprite names by picture number
  int imageIndex = 0;
  rt::Ref<rt::Text> titleLabel;
  rt::Ref<rt::Text> upgradeLevel;
  rt::Ref<rt::Text> costLabel;
  rt::Ref<rt::Button> upgradeButton;
  int upgradeCost = 0;
  DefenceType defenceType = DefenceType::Archer;
  UpgradeType upgradeType = UpgradeType::Health;
  // Every stat tab by UpgradeType (Health to Speed), and how far apart two tabs' middles stand:
  // a defender is offered only the stats it has an upgrade for, side by side and centred.
  std::array<rt::Ref<rt::SceneObject>, 4> statTabs;
  float statTabStep = 0;
  // Energy prices of the next level, from level 0 to 1 up to level 3 to 4: every stat's but
  // the dragon's, which has its four below.
  std::array<int, 4> upgradeCosts{};
  int DragonUpgradeCosts_1 = 0;
  int DragonUpgradeCosts_2 = 0;
  int DragonUpgradeCosts_3 = 0;
  int DragonUpgradeCosts_4 = 0;
  // Shown as the title for a pair that has nothing to sell: the dragon's health and range, and
  // the tower's strength.
  std::string unavailable = "Not available";
  std::string towerUnavailable = "Not available";

  void SetUpgradeType(int type);
  void SetDefenceType(int type);
  void Upgrade();
  // Whether the stat is sold for the defender at all (its tab is offered).
  static bool HasUpgrade(UpgradeType u, DefenceType d);
  // Shows the defender's stat tabs, side by side without a gap for the ones it lacks.
  void LayOutStatTabs();

  void Awake() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  void UpdateInfoPanel();
  void PlayTabClickSound();
  int Price(const std::string& levelText) const;
  // What the screen's looks say: the level in words, the price hidden when nothing is on sale.
  void ShowOnLooks(const std::string& levelText);
};

}  // namespace vd
