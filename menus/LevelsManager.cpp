/*
 * Reports the level start, then copies the chosen level's template in under this object, at its
 * position and rotation.
 */
#include "menus/LevelsManager.h"

#include <string>

#include "battle/GameStats.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

void LevelsManager::Awake() {
  if (rt::Analytics* analytics = engine().analytics())
    analytics->LogEvent("LevelStart", {{"Level No", value}});
  // Levels count from 1, templates from 0. Level 0, a level past the list or an empty entry logs
  // an error and builds nothing.
  const int index = GameStats::Get().currentLevel - 1;
  if (index < 0 || index >= static_cast<int>(levelTemplates.size()) ||
      !levelTemplates[static_cast<size_t>(index)]) {
    std::string line = "battle: no level template for level ";
    line += std::to_string(GameStats::Get().currentLevel);
    rt::Log::Error(line);
    return;
  }
  rt::SceneObject& self = gameObject();
  engine().Instantiate(levelTemplates[static_cast<size_t>(index)], self.position(), self.rotation(),
                       &self);
}

}  // namespace vd
