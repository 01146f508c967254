/*
 * Compares stored whole numbers with the range each key allows, and logs and sets aside those
 * outside it.
 */
#include "app/StoredValues.h"

#include <climits>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace vd {
namespace {

struct Range {
  std::string key;
  int lo, hi;
};

// An upgrade stat's levels run from 0 to its last level, 4.
constexpr int kLastUpgradeLevel = 4;

// Both ends are allowed values. The level and worker limits come from the content, so they follow
// its data; energy has no real upper limit, so only a negative one is refused. The loops add 20
// keys, such as "Archer_damageLevel".
std::vector<Range> Ranges(const Content& content) {
  std::vector<Range> ranges = {
      {"levels_played", 0, content.LevelCount()},
      {"tutorial", 0, 4},
      {"energy", 0, INT_MAX},
      {"DragonP", 0, 1},
      {"s", 0, content.workers.lvls},
      {"g", 0, content.workers.lvls},
      {"Dragon_damageLevel", 0, kLastUpgradeLevel},
      {"Dragon_attackSpeedLevel", 0, kLastUpgradeLevel},
  };
  const char* suffixes[] = {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel",
                            "_healthLevel"};
  for (const char* who : {"Archer", "Rifleman", "Spearman", "Swordman", "Tower"})
    for (const char* suffix : suffixes)
      ranges.push_back({std::string(who) + suffix, 0, kLastUpgradeLevel});
  return ranges;
}

}  // namespace

void SetAsideUnusableValues(rt::PrefStore& prefs, const Content& content) {
  for (const Range& r : Ranges(content)) {
    const auto it = prefs.All().find(r.key);
    if (it == prefs.All().end()) continue;
    const int* value = std::get_if<int>(&it->second);
    // Only values held as int are judged; one of another type is passed over, as is a key that was
    // never stored.
    if (!value || (*value >= r.lo && *value <= r.hi)) continue;
    rt::Log::Error("the stored \"" + r.key + "\" of " + std::to_string(*value) + " is outside " +
                   std::to_string(r.lo) + " to " + std::to_string(r.hi) +
                   "; read as its default this run, and kept in the file until it is written");
    prefs.SetAside(r.key);
  }
}

}  // namespace vd
