// What the battle tells, heard by a test that listens as the screens do: each event at its
// moment, and the battle's state made afresh by every new battle scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/Report.h"
#include "battle/BattleState.h"
#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/SoldierSpwaner.h"
#include "config/Content.h"
#include "support/GameStart.h"

namespace {

using vd::BattleState;
using vd::GameStats;
using vd::Purchase;

// The enemy kind each of a wave's counts releases, in the order of kWaveCountNames.
constexpr std::array<const char*, 10> kEnemyKinds = {
    "wolf",        "wolfboss", "rhino",    "rhinoboss", "cheetah",
    "cheetahboss", "bear",     "bearboss", "elephant",  "elephantboss"};

const char* Name(Purchase p) {
  switch (p) {
    case Purchase::Archer:
      return "Archer";
    case Purchase::Rifleman:
      return "Rifleman";
    case Purchase::Swordman:
      return "Swordman";
    case Purchase::Spearman:
      return "Spearman";
    case Purchase::Worker:
      return "Worker";
    case Purchase::Dragon:
      return "Dragon";
  }
  return "?";
}

class BattleEventsTest : public vdtest::GameTest {
 protected:
  void Start(int level) {
    vd::GameOptions options;
    options.seed = 3;
    game.reset();  // a game of its own, on a store of its own
    game = vdtest::StartGame(dir.path() / std::to_string(++games), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);  // past the first battle's tutorial: the waves run
    game->StartLevel(level);
    Frames(2);
    Listen();
  }
  // Writes down every event of the battle scene in play, as "what detail".
  void Listen() {
    heard.clear();
    links.clear();
    vd::BattleEvents& e = BattleState::Of(engine()).events;
    auto note = [this](std::string line) { heard.push_back(std::move(line)); };
    auto priced = [note](const char* what) {
      return [note, what](Purchase p, int price) {
        note(std::string(what) + " " + Name(p) + " " + std::to_string(price));
      };
    };
    links.push_back(e.shortOfCoins.Connect(priced("short")));
    links.push_back(e.bought.Connect(priced("bought")));
    links.push_back(e.priceChanged.Connect(priced("price")));
    links.push_back(e.waveChanged.Connect([note](int w) { note("wave " + std::to_string(w)); }));
    links.push_back(
        e.bossArrived.Connect([note](vd::Enemy& boss) { note("boss " + boss.gameObject().name); }));
    links.push_back(e.dragonFreed.Connect([note] { note("dragon freed"); }));
    links.push_back(e.battleEnded.Connect([note](bool won) { note(won ? "won" : "lost"); }));
    links.push_back(e.enemyNearFence.Connect([this, note](vd::Enemy& enemy) {
      note("near");
      nearAt.push_back(enemy.gameObject().position().z);
      nearWho.push_back(&enemy);
    }));
    links.push_back(e.enemyKilled.Connect(
        [note](vd::Enemy&, int payout) { note("killed " + std::to_string(payout)); }));
  }
  vd::SoldierSpwaner& Shop() { return *engine().FindObjectOfType<vd::SoldierSpwaner>(); }
  std::string Screen() { return std::string(vd::CurrentScreen(engine())); }
  // Plays until the wave driver has released an enemy, and gives it.
  vd::Enemy* FirstEnemy() {
    for (int frame = 0; frame < 30 * 60; ++frame) {
      Frames(1);
      for (const rt::Ref<vd::Enemy>& enemy : BattleState::Of(engine()).enemies)
        if (enemy) return enemy.get();
    }
    return nullptr;
  }

  std::vector<std::string> heard;
  std::vector<rt::Connection> links;
  int games = 0;
  std::vector<float> nearAt;  // where each warned-of enemy stood along the lane
  std::vector<const vd::Enemy*> nearWho;
};

TEST_F(BattleEventsTest, PurchasesTellWhatWasBoughtOrWhatWasShort) {
  struct Case {
    const char* name;
    int level;
    int coins;  // a purse of its own; 0 and -1: the price itself and one short of it
    Purchase buy;
    std::vector<std::string> heard;  // {p}: the price, {p+}: the price once raised
    const char* screen;
  };
  const Case cases[] = {
      {"an archer paid for",
       3,
       5000,
       Purchase::Archer,
       {"bought Archer {p}", "price Archer {p+}"},
       "Play"},
      {"an archer one coin short", 3, -1, Purchase::Archer, {"short Archer {p}"}, "Shop"},
      {"an archer for exactly its price",
       3,
       0,
       Purchase::Archer,
       {"bought Archer {p}", "price Archer {p+}"},
       "Play"},
      {"a worker paid for", 3, 5000, Purchase::Worker, {"bought Worker {p}"}, "Play"},
      {"a worker short", 3, -1, Purchase::Worker, {"short Worker {p}"}, "Shop"},
      {"the dragon freed",
       20,
       5000,
       Purchase::Dragon,
       {"bought Dragon {p}", "dragon freed"},
       "Play"},
      // The dragon asks for strictly more than its price.
      {"the dragon for exactly its price", 20, 0, Purchase::Dragon, {"short Dragon {p}"}, "Shop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.level);
    vd::SoldierSpwaner& shop = Shop();
    vd::Dragoo_Unlock& unlock = *engine().FindObjectOfType<vd::Dragoo_Unlock>(true);
    const int price = c.buy == Purchase::Dragon   ? unlock.costDragon
                      : c.buy == Purchase::Worker ? shop.cost_labor
                                                  : shop.cost_archer;
    GameStats::Get().coins = c.coins > 0 ? c.coins : price + c.coins;
    if (c.buy == Purchase::Dragon)
      unlock.UnlockDragon();
    else
      shop.CallOperation(c.buy == Purchase::Worker ? "SpawnLabor" : "SpawnArcher");
    Frames(1);
    std::vector<std::string> want;
    for (std::string line : c.heard) {
      if (auto at = line.find("{p+}"); at != std::string::npos)
        line.replace(at, 4, std::to_string(price + shop.priceStep));
      if (auto at = line.find("{p}"); at != std::string::npos)
        line.replace(at, 3, std::to_string(price));
      want.push_back(line);
    }
    EXPECT_EQ(heard, want);
    EXPECT_EQ(Screen(), c.screen) << "the switcher heard it too";
  }
}

TEST_F(BattleEventsTest, TheWaveDriverTellsEachNewWave) {
  Start(4);
  vd::EnemySpawner& waves = *engine().FindObjectOfType<vd::EnemySpawner>();
  ASSERT_GE(waves.waves.size(), 3u);
  waves.NextWave();
  waves.NextWave();
  EXPECT_EQ(heard, (std::vector<std::string>{"wave 1", "wave 2"}));
  waves.waveIndex = static_cast<int>(waves.waves.size()) - 1;
  heard.clear();
  waves.NextWave();  // there is none after the last
  EXPECT_TRUE(heard.empty());
}

// Level 16's sixth wave brings a wolf boss among a wolf and a rhino, its ninth a wolf, a cheetah
// and an elephant: a boss alone is told of, as it comes out.
TEST_F(BattleEventsTest, ABossIsToldOfAsItComesOut) {
  // Level 16's waves as the content has them: the first that brings a boss is told of by that
  // boss's name, once; the first that brings none is told of by nothing.
  Start(16);
  const vd::LevelDef level = *game->content().Level(16);  // a copy: each case starts a new game
  struct Case {
    size_t wave = 0;
    std::vector<std::string> bosses;
  };
  std::vector<Case> cases;
  for (bool withBoss : {true, false})
    for (size_t w = 1; w < level.waves.size(); ++w) {
      Case c{w, {}};
      for (size_t i = 0; i < vd::kWaveCountNames.size(); ++i)
        if (vd::kWaveCountNames[i].ends_with("boss"))
          for (int n = 0; n < level.waves[w].counts[i]; ++n)
            c.bosses.push_back("boss " + game->content().enemies.Kind(kEnemyKinds[i]).name);
      if (c.bosses.empty() != withBoss) {
        cases.push_back(c);
        break;
      }
    }
  ASSERT_EQ(cases.size(), 2u) << "level 16 has a wave with a boss and one without";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    Start(16);
    vd::EnemySpawner& waves = *engine().FindObjectOfType<vd::EnemySpawner>();
    waves.waveIndex = static_cast<int>(c.wave) - 1;
    waves.NextWave();
    heard.clear();
    int total = 0;
    for (int n : level.waves[c.wave].counts)
      total += n;
    ASSERT_EQ(waves.waves[c.wave].totalEnemies, total);
    for (int frame = 0; frame < 60 * 60 && waves.waves[c.wave].totalEnemies > 0; ++frame)
      Frames(1);
    EXPECT_EQ(waves.waves[c.wave].totalEnemies, 0) << "all came out";
    std::vector<std::string> bosses;
    for (const std::string& h : heard)
      if (h.starts_with("boss")) bosses.push_back(h);
    EXPECT_EQ(bosses, c.bosses);
  }
}

TEST_F(BattleEventsTest, TheLastKillWinsAndTheFenceLoses) {
  Start(1);
  vd::Enemy* enemy = FirstEnemy();
  ASSERT_TRUE(enemy);
  GameStats::Get().enemiesToKill = 1;    // as if it were the battle's last
  const int payout = enemy->energy - 1;  // the killing hit costs one too
  enemy->ApplyDamage(1 << 20);
  EXPECT_EQ(heard, (std::vector<std::string>{"killed " + std::to_string(payout)}));
  EXPECT_EQ(Screen(), "Play") << "the win comes with the removal, at the frame's end";
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"killed " + std::to_string(payout), "won"}));
  EXPECT_EQ(Screen(), "Victory");

  // A battle nobody defends: each enemy is warned of once as it nears the fence, and the first
  // one there ends the battle, once.
  Start(1);
  nearAt.clear();
  nearWho.clear();
  for (int frame = 0; frame < 600 * 60 && Screen() != "Defeat"; ++frame)
    Frames(1);
  EXPECT_EQ(Screen(), "Defeat");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "lost");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "lost"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "won"), 0);
  const auto near = std::find(heard.begin(), heard.end(), "near");
  EXPECT_LT(near - heard.begin(), heard.end() - 1 - heard.begin()) << "warned before the loss";
  const float fence = BattleState::Of(engine()).fenceZ;
  EXPECT_EQ(BattleState::Of(engine()).fenceWarning, 20) << "as content/field.json has it";
  ASSERT_FALSE(nearAt.empty());
  for (float z : nearAt) {
    EXPECT_LE(fence - z, 20.0f);
    EXPECT_GT(fence - z, 19.0f) << "told as it came within the distance, not later";
  }
  std::sort(nearWho.begin(), nearWho.end());
  EXPECT_EQ(std::adjacent_find(nearWho.begin(), nearWho.end()), nearWho.end()) << "once per enemy";
}

// Two battles in one run: the second starts from a fresh battle state, the run's purse goes on.
TEST_F(BattleEventsTest, EveryBattleSceneStartsFromAFreshState) {
  Start(3);
  const int startCoins = GameStats::Get().coins;
  const int firstPrice = Shop().cost_archer;
  GameStats::Get().coins = 5000;
  Shop().CallOperation("SpawnArcher");
  vd::Enemy* enemy = FirstEnemy();
  ASSERT_TRUE(enemy);
  const int energyBefore = GameStats::Get().energy;
  const int payout = enemy->energy - 1;
  enemy->ApplyDamage(1 << 20);
  Frames(1);
  BattleState& first = BattleState::Of(engine());
  EXPECT_EQ(first.energyEarned, payout);
  EXPECT_EQ(GameStats::Get().energy, energyBefore + payout);
  EXPECT_GT(Shop().cost_archer, firstPrice);
  ASSERT_FALSE(links.empty());
  EXPECT_TRUE(links.front().connected());

  game->StartLevel(3);  // Restart's way: the same level again
  Frames(2);
  // The first battle's listeners went with its state.
  for (const rt::Connection& link : links)
    EXPECT_FALSE(link.connected());
  BattleState& second = BattleState::Of(engine());
  EXPECT_EQ(second.energyEarned, 0);
  EXPECT_EQ(second.enemiesInBattle, GameStats::Get().enemiesToKill) << "counted afresh";
  EXPECT_TRUE(second.enemies.empty());
  EXPECT_TRUE(second.dragonZone.empty());
  EXPECT_EQ(Shop().cost_archer, firstPrice) << "prices start again";
  EXPECT_EQ(GameStats::Get().coins, startCoins) << "the level's coins again";
  EXPECT_EQ(GameStats::Get().energy, energyBefore + payout) << "energy is kept";
  EXPECT_EQ(game->prefs().GetInt("energy", 0), energyBefore + payout);
  Listen();
  GameStats::Get().coins = 5000;
  Shop().CallOperation("SpawnArcher");
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "bought Archer " + std::to_string(firstPrice),
                       "price Archer " + std::to_string(firstPrice + Shop().priceStep)}));
}

}  // namespace
