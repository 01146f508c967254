/*
 * Reads and raises upgrade levels in the preference store and turns a level into a unit's
 * effective values.
 */
#include "battle/UnitStats.h"

#include "battle/GameStats.h"
#include "platform/Engine.h"

namespace vd {

int UnitStats::StoredLevel(const std::string& who, const Stat& stat) {
  const rt::Engine* engine = rt::Engine::Current();
  return engine ? engine->prefs().GetInt(who + stat.suffix, 0) : 0;
}

bool UnitStats::RaiseStoredLevel(const std::string& who, const Stat& stat) {
  rt::Engine* engine = rt::Engine::Current();
  if (!engine) return false;
  rt::PrefStore& prefs = engine->prefs();
  const std::string key = who + stat.suffix;
  prefs.SetInt(key, prefs.GetInt(key, 0) + 1);
  GameStats::Flush(prefs);
  return true;
}

void UnitStats::ReadStoredLevels(const std::string& who) {
  for (const Stat& stat : kStats)
    this->*stat.level = StoredLevel(who, stat);
}

void UnitStats::StepUp(const Stat& stat) {
  // Uses the level before it rises: base 10 gains 10 / 2 = 5 at level 0, then 10 / 3 = 3 at level
  // 1.
  this->*stat.effective += this->*stat.base / (this->*stat.level + 2);
  this->*stat.level += 1;
}

int SoldierStartValue(int base, int level) {
  const float fx = static_cast<float>(base);
  const float fl = static_cast<float>(level);
  // Base 7 at level 2 gives 7 / 3 * 2 + 7 = 11.67, so 11.
  return static_cast<int>(fx / (fl + 1) * fl + fx);
}

int TowerStartValue(int base, int level) {
  // Dividing first drops the remainder: base 7 at level 3 gives 7 + 1 * 3 = 10.
  return base + base / (level + 1) * level;
}

}  // namespace vd
