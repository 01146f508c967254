// The battle purse, the saved energy and the HUD counters.
#include <climits>
#include <filesystem>

#include "ads/AdsManager.h"

#include "battle/GameStats.h"
#include "config/Content.h"
#include "screens/StatsUIController.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;
using vd::StatsUIController;

// The shipped levels' starting coins, given to the economy as the game gives them.
void UseShippedStartingCoins() {
  static const std::vector<int> coins = [] {
    std::vector<int> table;
    const vd::ContentResult loaded = vd::LoadContent(vd::DefaultContentDir());
    if (!loaded.content) ADD_FAILURE() << loaded.error;
    if (loaded.content)
      for (const vd::LevelDef& level : loaded.content->levels)
        table.push_back(level.startingCoins);
    return table;
  }();
  GameStats::Get().startingCoins = coins;
}

class EconomyTest : public vdtest::EngineTest {
 protected:
  EconomyTest() { UseShippedStartingCoins(); }
  // A HUD like the battle's: two labels and the video button.
  StatsUIController& Hud() {
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    auto& hud = engine.CreateObject("HUD", &canvas);
    auto& stats = hud.AddComponent<StatsUIController>();
    stats.coinsLabel = engine.CreateObject("Coins", &hud).AddComponent<rt::Text>();
    stats.energyLabel = engine.CreateObject("Energy", &hud).AddComponent<rt::Text>();
    auto& button = engine.CreateObject("WatchVideo", &hud);
    button.SetActive(false);
    stats.adButton = button;
    return stats;
  }
};

TEST(StartingCoins, FollowTheLevelTableExactly) {
  // Every level, 1 to 30: the amounts do not rise steadily, so no row follows from another.
  const int coins[30] = {1000, 1000, 1250, 1250, 1800, 1250, 1250, 1800, 1800, 1800,
                         2000, 2200, 2300, 2400, 2500, 2000, 2250, 2500, 2500, 3000,
                         3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000};
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  UseShippedStartingCoins();
  for (int level = 1; level <= 30; ++level) {
    GameStats::Reset();  // nothing left over from the level before; the table is content, kept
    GameStats::Get().currentLevel = level;
    GameStats::LoadStats();
    EXPECT_EQ(GameStats::Get().coins, coins[level - 1]) << level;
  }
}

TEST_F(EconomyTest, FreshInstallStartsLevelOneWithItsCoinsAndNoEnergy) {
  auto& hud = Hud();
  Frames(1);
  EXPECT_EQ(GameStats::Get().coins, 1000);
  EXPECT_EQ(GameStats::Get().energy, 0);
  EXPECT_EQ(hud.coinsLabel->text, "1000");
  EXPECT_EQ(hud.energyLabel->text, "0");
  EXPECT_EQ(StatsUIController::instance().get(), &hud);
}

TEST_F(EconomyTest, LevelOutsideTheTableKeepsThePreviousStartingCoins) {
  for (int level : {0, 31, -4}) {
    GameStats::Get().currentLevel = 17;
    GameStats::LoadStats();
    GameStats::Get().currentLevel = level;
    GameStats::LoadStats();
    EXPECT_EQ(GameStats::Get().myCoins, 2250) << level;
    EXPECT_EQ(GameStats::Get().coins, 2250) << level;
  }
  GameStats::Reset();
  GameStats::Get().currentLevel = 99;
  GameStats::LoadStats();
  EXPECT_EQ(GameStats::Get().coins, 0) << "never set: nothing to keep";
}

TEST_F(EconomyTest, SpendingAndEarningStoreAndShowAtOnceAndMayGoNegative) {
  auto& hud = Hud();
  Frames(1);
  GameStats::AddCoins(-1000);
  EXPECT_EQ(GameStats::Get().coins, 0);
  EXPECT_EQ(hud.coinsLabel->text, "0");
  EXPECT_EQ(prefs.GetInt("coins", -1), 0);
  GameStats::AddEnergy(7);
  GameStats::AddEnergy(-12);  // a much-hit enemy's payout
  EXPECT_EQ(hud.energyLabel->text, "-5");
  EXPECT_EQ(prefs.GetInt("energy", 0), -5);
}

TEST(EconomyFlush, EarnedEnergySurvivesARestartAndCoinsStartOver) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  {
    rt::PrefStore store(file);
    rt::Engine engine(store);
    UseShippedStartingCoins();
    GameStats::Get().currentLevel = 3;
    GameStats::LoadStats();
    GameStats::AddCoins(-400);
    GameStats::AddEnergy(55);
    // Read through a second connection: what was flushed is on disk now, before any exit.
    rt::PrefStore onDisk(file);
    EXPECT_EQ(onDisk.GetInt("energy"), 55);
    EXPECT_EQ(onDisk.GetInt("coins"), 850);
  }
  rt::PrefStore store(file);
  rt::Engine engine(store);
  UseShippedStartingCoins();
  GameStats::Get().currentLevel = 3;
  GameStats::LoadStats();
  EXPECT_EQ(GameStats::Get().energy, 55);
  EXPECT_EQ(GameStats::Get().coins, 1250) << "the stored coins play no part";
}

// The purse stops at the ends of an int rather than wrapping round, and what is stored is the
// stopped value.
TEST(EconomyFlush, CoinsAndEnergyStopAtTheEndsOfAnInt) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  {
    rt::PrefStore seeded(file);
    seeded.SetInt("energy", INT_MAX);
  }
  {
    rt::PrefStore store(file);
    rt::Engine engine(store);
    GameStats::LoadStats();
    GameStats::AddEnergy(370);  // a kill
    EXPECT_EQ(GameStats::Get().energy, INT_MAX);
    GameStats::Get().coins = INT_MIN + 5;
    GameStats::AddCoins(-10);
    EXPECT_EQ(GameStats::Get().coins, INT_MIN);
    GameStats::Get().coins = INT_MAX - 1;
    vd::PayReward(500, 150);
    EXPECT_EQ(GameStats::Get().coins, INT_MAX);
    EXPECT_EQ(GameStats::Get().energy, INT_MAX);
  }
  rt::PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("energy"), INT_MAX);
  EXPECT_EQ(reopened.GetInt("coins"), INT_MAX);
}

TEST_F(EconomyTest, VideoButtonIsOfferedEveryAdDelayOfGameTime) {
  auto& hud = Hud();
  rt::SceneObject& button = *hud.adButton;
  Frames(1);
  RunFor(59.9);
  EXPECT_FALSE(button.activeSelf());
  RunFor(0.2);
  EXPECT_TRUE(button.activeSelf());
  RunFor(20);
  EXPECT_TRUE(button.activeSelf()) << "an offered button stays until pressed";
  hud.WatchVideo();
  EXPECT_FALSE(button.activeSelf());
  EXPECT_EQ(engine.timeScale(), 0.0f);
  RunFor(120);  // game time stands still, and the countdown with it
  EXPECT_FALSE(button.activeSelf());
  engine.SetTimeScale(1);
  // The countdown started over when the button was offered, not when it was pressed.
  RunFor(39.5);
  EXPECT_FALSE(button.activeSelf());
  RunFor(1);
  EXPECT_TRUE(button.activeSelf());
}

}  // namespace
