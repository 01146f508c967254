#include "support/GameReset.h"

#include "battle/Dragon.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/StatsUIController.h"
#include "screens/UIManager.h"

namespace vdtest {

void ResetGameStatics() {
  vd::GameStats::Reset();
  vd::EnemySpawner::enemies.clear();
  vd::StatsUIController::instance = nullptr;
  vd::UIManager::defaultManager = nullptr;
  vd::Dragon::emnies.clear();
  // Each part of the battle adds its own statics here.
}

}  // namespace vdtest
