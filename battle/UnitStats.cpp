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
  this->*stat.effective += this->*stat.base / (this->*stat.level + 2);
  this->*stat.level += 1;
}

}  // namespace vd
