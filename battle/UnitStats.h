#pragma once
// The four upgradeable stats a soldier and the tower share: each one's base value, the upgrade
// level in effect and the effective value, with the stored levels behind them.
#include <array>
#include <string>

namespace vd {

struct UnitStats {
  int damage = 0;
  int attackSpeed = 0;
  int attackRange = 0;
  int health = 0;
  int damageUpgrade = 0;
  int attackSpeedUpgrade = 0;
  int attackRangeUpgrade = 0;
  int healthUpgrade = 0;
  int upgradedDamage = 0;
  int upgradedAttackSpeed = 0;
  int upgradedAttackRange = 0;
  int upgradedHealth = 0;

  // One stat: the suffix of its stored key (after the kind's name, or "Tower") and its fields.
  struct Stat {
    const char* suffix;
    int UnitStats::*base;
    int UnitStats::*level;
    int UnitStats::*effective;
  };
  static constexpr Stat kDamage{"_damageLevel", &UnitStats::damage, &UnitStats::damageUpgrade,
                                &UnitStats::upgradedDamage};
  static constexpr Stat kAttackSpeed{"_attackSpeedLevel", &UnitStats::attackSpeed,
                                     &UnitStats::attackSpeedUpgrade,
                                     &UnitStats::upgradedAttackSpeed};
  static constexpr Stat kAttackRange{"_attackRangeLevel", &UnitStats::attackRange,
                                     &UnitStats::attackRangeUpgrade,
                                     &UnitStats::upgradedAttackRange};
  static constexpr Stat kHealth{"_healthLevel", &UnitStats::health, &UnitStats::healthUpgrade,
                                &UnitStats::upgradedHealth};
  static constexpr std::array<Stat, 4> kStats = {kDamage, kAttackSpeed, kAttackRange, kHealth};

  // The stored level of `who`'s stat (default 0; 0 without a running game).
  static int StoredLevel(const std::string& who, const Stat& stat);
  // Stores that level plus one and flushes; false without a running game.
  static bool RaiseStoredLevel(const std::string& who, const Stat& stat);
  // Every stat's stored level of `who` into the level fields.
  void ReadStoredLevels(const std::string& who);
  // An upgrade bought during a battle, on a unit already in it: base div (level + 2) onto the
  // effective value, then the level up by one. Not the start formula's difference between two
  // levels, so a unit upgraded in battle can end stronger than the next battle starts it.
  void StepUp(const Stat& stat);
};

// The effective value a battle starts a unit with, from its base and stored level: a soldier's
// X / (L + 1) * L + X in single precision, in exactly that order, then toward zero (not the sum
// of the in-battle steps, and its rounding is what players see); the tower's in whole numbers,
// B + (B div (L+1)) * L, not monotonic in L (base 7 gives 7, 10, 11, 10, 11).
int SoldierStartValue(int base, int level);
int TowerStartValue(int base, int level);

}  // namespace vd
