/*
 * Finds the running battle's shared state and works out star counts.
 */
#include "battle/BattleState.h"

#include "platform/Engine.h"

namespace vd {

BattleState& BattleState::Of(rt::Engine& engine) {
  return engine.SceneState<BattleState>();
}

BattleState& BattleState::Current() {
  return Of(*rt::Engine::Current());
}

std::string StarsKey(int level) {
  return "stars_" + std::to_string(level);
}

// No saved value counts as 0, and a saved 7 as 3.
int BestStars(const rt::PrefStore& prefs, int level) {
  return std::clamp(prefs.GetInt(StarsKey(level), 0), 0, 3);
}

int TotalStars(const rt::PrefStore& prefs, int levels) {
  int total = 0;
  for (int level = 1; level <= levels; ++level)
    total += BestStars(prefs, level);
  return total;
}

// Reaching a line exactly still earns its stars: with lines at 10 and 5, 10 gives three and 7
// gives two.
int StarsFor(float closest, const StarLines& lines) {
  if (closest >= lines.three) return 3;
  if (closest >= lines.two) return 2;
  return 1;
}

}  // namespace vd
