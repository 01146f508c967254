/*
 * Turns the state of a game into the JSON report and the one-word outcome that the headless loop
 * tests after each step. Battle figures are derived from the objects the scene holds at that
 * moment, so a report made with no spawner in the scene shows them as zero. ArrivalWatch is the
 * part that needs history: it runs after every frame, compares wave totals between frames, and
 * Report just copies its results.
 */
#include "app/Report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleState.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/SoldierSpwaner.h"
#include "battle/Worker.h"
#include "screens/AnimalGuide.h"
#include "screens/UIManager.h"

namespace vd {

// Empty when there is no UI manager; Report then writes null for the screen and Outcome says
// "running".
std::string_view CurrentScreen(const rt::Engine&) {
  const UIManager* ui = UIManager::defaultManager().get();
  return ui ? ui->ActiveScreenName() : "";
}

namespace {

struct BattleCounts {
  int kills = 0, soldiersBought = 0, workersBought = 0, wave = 0, waves = 0;
  int stars = 0;                                           // what a win earned
  float closest = std::numeric_limits<float>::infinity();  // from the fence, the nearest any came
};

BattleCounts CountBattle(Game& game) {
  BattleCounts c;
  const rt::Engine& engine = game.engine();
  if (const auto* spawner = engine.FindObjectOfType<EnemySpawner>(true)) {
    int total = 0;
    if (const LevelDef* level = game.content().Level(GameStats::Get().currentLevel))
      for (const WaveDef& w : level->waves)
        for (int n : w.counts)
          total += n;
    // Worked out backwards: with waves of 5 and 7 enemies and 4 still to kill, 12 - 4 = 8 kills.
    c.kills = total - GameStats::Get().enemiesToKill;
    c.wave = spawner->waveIndex + 1;
    c.waves = static_cast<int>(spawner->waves.size());
    const BattleState& battle = BattleState::Of(game.engine());
    c.stars = battle.stars;
    c.closest = battle.approach.closest;
  }
  if (const auto* shop = engine.FindObjectOfType<SoldierSpwaner>(true)) {
    // Every purchase raises that kind's price by the content's step.
    const SoldierContent& s = game.content().soldiers;
    // The rises of the four prices are summed before dividing. With a step of 5, an archer up by
    // 10 and a spearman up by 5 give 15 / 5 = 3 soldiers.
    c.soldiersBought = (shop->cost_archer - s.Kind("Archer").price + shop->cost_rifleman -
                        s.Kind("Rifleman").price + shop->cost_swordman - s.Kind("Swordman").price +
                        shop->cost_spearman - s.Kind("Spearman").price) /
                       s.priceStep;
  }
  c.workersBought = static_cast<int>(engine.FindObjectsOfType<Worker>(true).size());
  return c;
}

}  // namespace

nlohmann::ordered_json Report(Game& game, const std::string& outcome,
                              const ArrivalWatch* arrivals) {
  const rt::Engine& engine = game.engine();
  const rt::PrefStore& prefs = game.prefs();
  const BattleCounts counts = CountBattle(game);
  nlohmann::ordered_json r;
  r["outcome"] = outcome;
  r["level"] = GameStats::Get().currentLevel;  // the level chosen last
  r["frames"] = engine.time().frameCount;
  r["gameSeconds"] = engine.time().time;
  r["seconds"] = engine.time().realtimeSinceStartup;
  r["scene"] = engine.activeSceneName();
  const std::string_view screen = CurrentScreen(engine);
  r["screen"] =
      screen.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(std::string(screen));
  r["timeScale"] = engine.timeScale();
  r["coins"] = GameStats::Get().coins;
  r["energy"] = GameStats::Get().energy;
  r["myCoins"] = GameStats::Get().myCoins;
  r["enemiesToKill"] = GameStats::Get().enemiesToKill;
  r["kills"] = counts.kills;
  r["soldiersBought"] = counts.soldiersBought;
  r["workersBought"] = counts.workersBought;
  r["wave"] = counts.wave;
  r["waves"] = counts.waves;
  r["stars"] = counts.stars;
  // Infinity means no approach was measured, and JSON has no number for it.
  r["closestApproach"] =
      std::isfinite(counts.closest) ? nlohmann::ordered_json(counts.closest) : nullptr;
  if (arrivals) {
    r["firstArrival"] = arrivals->first();
    r["longestQuiet"] = arrivals->longest();
  }
  // `p` refers into `r`, whose ordered storage can move when a key is added, so add no key to `r`
  // while `p` is in use.
  auto& p = r["prefs"] = nlohmann::ordered_json::object();
  for (const auto& entry : prefs.All())
    // The animals met are the player's guide, not the battle's doing.
    if (!entry.first.starts_with(kMetKeyPrefix))
      std::visit([&p, &key = entry.first](const auto& v) { p[key] = v; }, entry.second);
  return r;
}

void ArrivalWatch::AfterFrame(const rt::Engine& engine) {
  EnemySpawner* spawner = spawner_.get();
  if (!spawner) {
    spawner = engine.FindObjectOfType<EnemySpawner>(true);
    if (!spawner) return;
    *this = {};  // a new battle
    // Set after the reset, which clears this reference too. Until a new spawner turns up, the last
    // battle's figures stay readable.
    spawner_ = rt::Ref<EnemySpawner>(*spawner);
  }
  const double now = engine.time().time;
  // Quiet time counts from the first frame with the tutorial preference at 4 or more; a missing
  // one reads as 0.
  if (!started_) {
    if (engine.prefs().GetInt("tutorial", 0) < 4) return;
    started_ = true;
    last_ = now;
  }
  int owed = 0;
  for (const Wave& w : spawner->waves)
    owed += w.totalEnemies;
  // A drop in the enemies still owed marks an arrival. Started at 10 s with drops at 13 s and 18
  // s, the gaps are 3 and 5: first is 3, longest 5. Several in one frame count as one, and a quiet
  // stretch with no arrival after it is not counted.
  if (released_ >= 0 && owed < released_) {
    const double gap = now - last_;
    if (first_ < 0) first_ = gap;
    longest_ = std::max(longest_, gap);
    last_ = now;
  }
  released_ = owed;
}

// A quit request wins over a result screen that is showing.
std::string Outcome(const rt::Engine& engine) {
  if (engine.quitRequested()) return "quit";
  const std::string_view screen = CurrentScreen(engine);
  if (screen == "Victory") return "victory";
  if (screen == "Defeat") return "defeat";
  return "running";
}

}  // namespace vd
