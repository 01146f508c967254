#pragma once
// What one battle shares among its parts, and what it tells whoever listens. The battle scene
// owns it: every scene starts from a fresh one (the engine drops it when the scene switches), so
// a restarted battle begins clean without anyone resetting anything by hand.
//
// The battle raises its events here; the screens, the HUD, the tutorial and the sounds connect
// to them. An event is raised where the deed is done, and its listeners run there and then, so a
// frame does what it did when the battle called the screens itself, in the same order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "battle/EnemyList.h"
#include "config/Content.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/PrefStore.h"
#include "platform/Signal.h"
#include "platform/UI.h"

namespace rt {
class Engine;
}

namespace vd {

class Enemy;
class Soldier;
class SpawnPointManager;
class Worker;

// What was bought or had its price changed.
enum class Purchase { Archer, Rifleman, Swordman, Spearman, Worker, Dragon };

struct BattleEvents {
  // Coins or energy changed (or were loaded): the HUD's counters.
  rt::Signal<> purseChanged;
  // A purchase the purse could not pay, at this price.
  rt::Signal<Purchase, int> shortOfCoins;
  // An upgrade of the workers the energy could not pay.
  rt::Signal<> shortOfEnergy;
  // Paid for and done, at this price.
  rt::Signal<Purchase, int> bought;
  // A price went up (or down) to this.
  rt::Signal<Purchase, int> priceChanged;
  // The wave driver moved on to this wave (counted from 0).
  rt::Signal<int> waveChanged;
  // A boss came out.
  rt::Signal<Enemy&> bossArrived;
  // An enemy of this kind (its place in the content's list of kinds) came out; raised before
  // bossArrived for a boss.
  rt::Signal<size_t> enemyReleased;
  rt::Signal<> dragonFreed;
  // The last enemy went (true) or one reached the fence (false).
  rt::Signal<bool> battleEnded;
  // An enemy died of its wounds, paying this much energy.
  rt::Signal<Enemy&, int> enemyKilled;
  // An enemy came within the fence's warning distance, once per enemy.
  rt::Signal<Enemy&> enemyNearFence;
  // A worker brought this many coins to the house.
  rt::Signal<Worker&, int> workerPaid;
  // A press the tutorial asked for went through: it moves on.
  rt::Signal<> tutorialPressDone;
};

class BattleState {
 public:
  // The state of the engine's scene in play.
  static BattleState& Of(rt::Engine& engine);
  // That of the running engine (there is one at a time).
  static BattleState& Current();

  // The living enemies, in the order they entered the battle.
  EnemyList enemies;
  // The enemy objects inside the dragon's zone.
  std::vector<rt::Ref<rt::SceneObject>> dragonZone;
  // Energy paid by this battle's kills, for its victory panel; not saved.
  int energyEarned = 0;
  // Every enemy of this battle's waves, as counted at its start; not saved.
  int enemiesInBattle = 0;
  // The wave the driver is on (from 0) and how many the level has; the kind (its place in the
  // content's list) of the enemy that reached the fence, -1 before a loss. For the defeat panel.
  int wave = 0;
  int waves = 0;
  int lostTo = -1;

  // What the battle's parts publish for the others.
  rt::Ref<SpawnPointManager> spawnPoints;
  // The defeat line's place along the lane and how near it an enemy comes before the battle
  // warns of it; no warning without a line.
  float fenceZ = 0;
  float fenceWarning = -1;
  // Where the wave driver writes the wave clock, asked every frame; none without a screen.
  std::function<rt::Text*()> waveTimeLabel;

  // The soldiers on the field, gathered once a frame for all the enemies looking for a target
  // (a search of the whole scene per enemy and frame does not scale to large battles).
  struct SoldierRoll {
    uint64_t frame = UINT64_MAX;
    std::vector<rt::Ref<Soldier>> soldiers;
  } soldierRoll;

  // How near the fence the battle's animals came: the least distance along the lane from the
  // fence that any of them reached, for the stars of a win.
  struct Approach {
    rt::Vec3 fence{};
    rt::Vec3 toFence{0, 0, 1};  // the lane's way, from the spawner to the fence
    float closest = std::numeric_limits<float>::infinity();
    void Note(rt::Vec3 at) { closest = std::min(closest, rt::Dot(fence - at, toFence)); }
  } approach;
  // The battle's level's star lines, and the stars its win earned (0 before a win).
  StarLines starLines;
  int stars = 0;

  BattleEvents events;
};

// The stars of a won battle whose animals came `closest` to the fence: three when none passed
// the first line, two when none passed the second, nearer one, one otherwise.
int StarsFor(float closest, const StarLines& lines);
// The saved key of the best stars won on a level.
std::string StarsKey(int level);
// The best stars saved for `level`, held to 0..3 whatever the store holds.
int BestStars(const rt::PrefStore& prefs, int level);
// The best stars of levels 1 to `levels` added up.
int TotalStars(const rt::PrefStore& prefs, int levels);

}  // namespace vd
