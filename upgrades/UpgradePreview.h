#pragma once
// Beside the upgrade screen: what the chosen stat is now and what the next level makes it
// ("Damage 36 → 54"), so a player sees what the energy buys. It only writes its own label.
#include <array>
#include <string>

#include "platform/Object.h"
#include "platform/UI.h"
#include "upgrades/UpgradeController.h"

namespace vd {

// The base stats the levels raise, by defender (Archer to Tower as the screen numbers them).
struct UpgradeBases {
  struct Stats {
    int health = 0, damage = 0, range = 0, speed = 0;
  };
  std::array<Stats, 5> defenders{};  // Archer, Rifleman, Swordman, Spearman, Tower
  int dragonDamage = 0;              // before any level
  float dragonInterval = 0;          // seconds between two fire shots, before any level
};

// "Damage 36 → 54" for the pair at `level`; "Damage 90 (max)" at the last level; empty for a
// pair with nothing to sell. The dragon's stored values (raised level by level) are passed in.
std::string StatPreview(DefenceType d, UpgradeType u, int level, const UpgradeBases& bases,
                        int dragonDamageNow, float dragonIntervalNow);

class UpgradePreview : public rt::Behaviour {
 public:
  rt::Ref<UpgradeController> controller;
  rt::Ref<rt::Text> label;
  UpgradeBases bases;

  void Update() override;
};

}  // namespace vd
