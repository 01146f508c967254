#pragma once
// The wave driver: releases the level's enemies wave by wave on a random schedule, shows the
// wave progress on the HUD and keeps the list of living enemies.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Template.h"

namespace vd {

class Enemy;

// One wave of the table. The counts are consumed as the wave is released.
struct Wave {
  float wait = 0;  // game seconds the previous wave has before this one may start
  int wolves = 0;
  int wolfboss = 0;
  int rhinos = 0;
  int rhinosboss = 0;
  int cheetas = 0;
  int cheetaboss = 0;
  int bears = 0;
  int bearboss = 0;
  int elephants = 0;
  int elephantboss = 0;
  int totalEnemies = 0;  // still to release; recomputed at battle start

  int Sum() const {
    return wolves + wolfboss + rhinos + rhinosboss + cheetas + cheetaboss + bears + bearboss +
           elephants + elephantboss;
  }
};

class EnemySpawner : public rt::Behaviour {
 public:
  // The living enemies, in the order they entered the battle: the battle state's list.
  static std::vector<rt::Ref<Enemy>>& enemies();
  // The living enemy nearest to `from` (3D distance; on a tie the earlier one) and its
  // distance; null when there is none.
  static Enemy* Nearest(rt::Vec3 from, float& distance);

  rt::Template wolf, wolfboss, rhino, rhinoboss, cheetah, cheetahboss, bear, bearboss, elephant,
      elephantboss;
  std::vector<Wave> waves;
  int waveIndex = 0;
  float NextWaveTime = 0;
  float nextSpawnTime = 0;

  void SpwanEnemy();
  void NextWave();

  void Start() override;
  void Update() override;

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
