/*
 * Turns a defender's base stat and upgrade level into a line of text showing the value now and
 * after one more level. UpgradePreview::Update reads the controller's chosen pair, looks up its
 * stored level and rewrites the label from StatPreview on every call. Soldiers and the tower are
 * computed from base stats, each with its own rounding, while the dragon's damage and interval
 * arrive already raised from the preference store.
 */
#include "upgrades/UpgradePreview.h"

#include "battle/Dragon.h"
#include "battle/Soldier.h"
#include "battle/Tower.h"
#include "platform/Engine.h"
#include "platform/Format.h"

namespace vd {
namespace {

constexpr int kLevels = 4;

// A soldier starts a battle with X / (L + 1) * L + X, in single precision.
int SoldierValue(int x, int level) {
  // The cast drops the fraction only at the end: 36 at level 1 gives 36 / 2 * 1 + 36 = 54, and at
  // level 4 gives 64.8, shown as 64.
  const float fx = static_cast<float>(x);
  const float fl = static_cast<float>(level);
  return static_cast<int>(fx / (fl + 1) * fl + fx);
}
// The tower's stats grow by whole steps of X / (L + 1).
int TowerValue(int x, int level) {
  // The integer division rounds the step down before it is multiplied: 10 at level 3 gives 10 + 2
  // * 3 = 16, where the soldier formula gives 17.
  return x + x / (level + 1) * level;
}

const char* Name(UpgradeType u) {
  switch (u) {
    case UpgradeType::Health:
      return "Health";
    case UpgradeType::Damage:
      return "Damage";
    case UpgradeType::Range:
      return "Range";
    case UpgradeType::Speed:
      return "Speed";
  }
  return "";
}

std::string Line(const std::string& what, const std::string& now, const std::string& next,
                 bool last) {
  return last ? what + " " + now + " (max)" : what + " " + now + " \u2192 " + next;
}

}  // namespace

std::string StatPreview(DefenceType d, UpgradeType u, int level, const UpgradeBases& bases,
                        int dragonDamageNow, float dragonIntervalNow) {
  const bool last = level >= kLevels;
  // DefenceType counts from 1 and the array from 0, so Archer is 0 and Tower is 4.
  const int i = static_cast<int>(d) - 1;
  if (d == DefenceType::Dragon) {
    if (u == UpgradeType::Damage)
      return Line("Damage", std::to_string(dragonDamageNow), std::to_string(dragonDamageNow + 6),
                  last);
    if (u == UpgradeType::Speed)
      return Line("Fire every", rt::FormatFloat(dragonIntervalNow) + " s",
                  rt::FormatFloat(dragonIntervalNow - 0.2f) + " s", last);
    return "";
  }
  if (i < 0 || i > 4) return "";
  const UpgradeBases::Stats& b = bases.defenders[static_cast<size_t>(i)];
  const int base = u == UpgradeType::Health   ? b.health
                   : u == UpgradeType::Damage ? b.damage
                   : u == UpgradeType::Range  ? b.range
                                              : b.speed;
  if (d == DefenceType::Tower) {
    // With a base of 5 at level 1 this reads "Reload 4 s → 3 s".
    if (u == UpgradeType::Speed)  // a reload period: each level takes a second off
      return Line("Reload", std::to_string(base - level) + " s",
                  std::to_string(base - level - 1) + " s", last);
    return Line(Name(u), std::to_string(TowerValue(base, level)),
                std::to_string(TowerValue(base, level + 1)), last);
  }
  return Line(Name(u), std::to_string(SoldierValue(base, level)),
              std::to_string(SoldierValue(base, level + 1)), last);
}

void UpgradePreview::Update() {
  const UpgradeController* c = controller.get();
  rt::Text* text = label.get();
  if (!c || !text) return;
  // A pair the screen has nothing to sell for shows no level, and no stat either.
  if (const rt::Text* level = c->upgradeLevel.get(); level && level->text.empty()) {
    text->text.clear();
    return;
  }
  // A dragon key not yet stored falls back to the base value.
  const rt::PrefStore& prefs = engine().prefs();
  const int level = StoredUpgradeLevel(c->upgradeType, c->defenceType);
  text->text = StatPreview(c->defenceType, c->upgradeType, level, bases,
                           prefs.GetInt("Dragon_Damage", bases.dragonDamage),
                           prefs.GetFloat("Dragon_AttackSpeed", bases.dragonInterval));
}

}  // namespace vd
