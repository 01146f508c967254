#pragma once
// The wave driver: releases the level's enemies wave by wave on a random schedule, shows the
// wave progress on the HUD and keeps the list of living enemies.
#include <array>
#include <string>
#include <vector>

#include "battle/EnemyList.h"
#include "platform/Object.h"
#include "platform/Template.h"

namespace vd {

class Enemy;

// The ten kinds of enemy, in the order of a wave's counts (and of the content's): each animal,
// then its boss.
enum class EnemyKind {
  wolf,
  wolfboss,
  rhino,
  rhinoboss,
  cheetah,
  cheetahboss,
  bear,
  bearboss,
  elephant,
  elephantboss
};
inline constexpr size_t kEnemyKindCount = 10;
constexpr bool IsBoss(EnemyKind kind) {
  return static_cast<size_t>(kind) % 2 == 1;
}

// One wave of the table. The counts are consumed as the wave is released.
struct Wave {
  float wait = 0;  // game seconds the previous wave has before this one may start
  std::array<int, kEnemyKindCount> counts{};  // still to release, by EnemyKind
  int totalEnemies = 0;                       // still to release; recomputed at battle start

  int& operator[](EnemyKind kind) { return counts[static_cast<size_t>(kind)]; }
  int operator[](EnemyKind kind) const { return counts[static_cast<size_t>(kind)]; }
  int Sum() const {
    int sum = 0;
    for (int count : counts)
      sum += count;
    return sum;
  }
};

class EnemySpawner : public rt::Behaviour {
 public:
  // The living enemies, in the order they entered the battle: the battle state's list.
  static EnemyList& enemies();
  // The living enemy nearest to `from` (3D distance; on a tie the earlier one) and its
  // distance; null when there is none.
  static Enemy* Nearest(rt::Vec3 from, float& distance);

  rt::Template wolf, wolfboss, rhino, rhinoboss, cheetah, cheetahboss, bear, bearboss, elephant,
      elephantboss;
  // The template field of each kind, by EnemyKind.
  static constexpr std::array<rt::Template EnemySpawner::*, kEnemyKindCount> kTemplates = {
      &EnemySpawner::wolf,        &EnemySpawner::wolfboss, &EnemySpawner::rhino,
      &EnemySpawner::rhinoboss,   &EnemySpawner::cheetah,  &EnemySpawner::cheetahboss,
      &EnemySpawner::bear,        &EnemySpawner::bearboss, &EnemySpawner::elephant,
      &EnemySpawner::elephantboss};
  std::vector<Wave> waves;
  int waveIndex = 0;
  float NextWaveTime = 0;
  float nextSpawnTime = 0;

  void SpwanEnemy();
  void NextWave();

  void Start() override;
  void Update() override;

  // The wave the countdown leads to, its counts untouched (it has not begun); null on the last
  // wave or with no waves.
  const Wave* NextWavePreview() const;

  // What the HUD shows, e.g. "Waves: 2/5 - Next wave in: 12".
  std::string WaveText() const;

 private:
  bool IsLastWave() const { return waveIndex >= static_cast<int>(waves.size()) - 1; }

  // What the wave label was last given, and from which numbers: it is rebuilt only when they
  // change (or someone else wrote the label).
  std::string shownText_;
  int shownWave_ = -1, shownSeconds_ = -1;
  size_t shownWaves_ = 0;
};

}  // namespace vd
