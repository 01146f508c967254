// Whole battles through the game's own start-up, played by scripts and by the bot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/Bot.h"
#include "app/Game.h"
#include "app/Headless.h"
#include "app/Report.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SoldierSpwaner.h"
#include "battle/Worker.h"
#include "config/JsonReader.h"
#include "screens/SpeedControls.h"
#include "screens/UIManager.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;
using vd::UIType;

class BattleFlowTest : public ::testing::Test {
 protected:
  BattleFlowTest() {
    vd::GameOptions options;
    options.seed = 11;
    game = vdtest::StartGame(dir.path(), options);
    game->prefs().SetInt("tutorial", 4);  // a player past the first battle's tutorial
  }
  ~BattleFlowTest() override { game.reset(); }
  rt::Engine& engine() { return game->engine(); }

  // Plays until the script is over and, if given, `until` (a screen) shows; at most `seconds`.
  void Play(const std::string& script, double seconds, const std::string& until = "",
            vd::Bot* bot = nullptr) {
    auto parsed = vd::ParseScript(script, "test script");
    ASSERT_TRUE(parsed.script) << parsed.error;
    vd::ScriptPlayer player(engine(), *parsed.script, 60);
    for (int frame = 0; frame < seconds * 60; ++frame) {
      player.BeforeFrame();
      if (bot) bot->BeforeFrame();
      engine().Step(1.0 / 60);
      if (player.finished() && (until.empty() || vd::CurrentScreen(engine()) == until)) return;
    }
  }
  std::string Screen() { return std::string(vd::CurrentScreen(engine())); }
  int EnemiesOnTheField() {
    return static_cast<int>(engine().FindGameObjectsWithTag("Enemy").size());
  }
  int Tutorial() { return game->prefs().GetInt("tutorial", 0); }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

TEST_F(BattleFlowTest, NobodyDefendingLosesAndProgressStaysPut) {
  game->StartLevel(1);
  Play("", 600, "Defeat");
  EXPECT_EQ(Screen(), "Defeat");
  EXPECT_EQ(engine().timeScale(), 0.0f);
  EXPECT_EQ(game->prefs().GetInt("levels_played"), 0);
  EXPECT_GT(GameStats::Get().enemiesToKill, 0);
}

TEST_F(BattleFlowTest, ScriptedPlayerWinsThenNextStartsTheNextLevelRunning) {
  game->StartLevel(1);
  // Two workers, then a line of soldiers as the coins come in, never more than the purse holds.
  Play(R"(wait 1
          click SpawnLabor
          click SpawnLabor
          click SpawnSpearman
          click SpawnSwordman
          click SpawnArcher
          click SpawnRifleman
          wait 30
          click SpawnSpearman
          click SpawnArcher
          wait 30
          click SpawnSwordman
          wait 30
          click SpawnArcher
          until Victory 400)",
       420, "Victory");
  ASSERT_EQ(Screen(), "Victory");
  EXPECT_EQ(GameStats::Get().enemiesToKill, 0);
  EXPECT_EQ(game->prefs().GetInt("levels_played"), 1);
  EXPECT_GT(GameStats::Get().energy, 0);
  const int energy = GameStats::Get().energy;

  Play("click Next\nwait 4\n", 4.5);
  EXPECT_EQ(GameStats::Get().currentLevel, 2);
  EXPECT_EQ(engine().activeSceneName(), "PlayScene");
  EXPECT_EQ(Screen(), "Play");
  EXPECT_EQ(engine().timeScale(), 1.0f);
  EXPECT_EQ(GameStats::Get().coins, GameStats::StartingCoins(2));
  EXPECT_EQ(GameStats::Get().energy, energy) << "energy carries over";
}

// The victory panel's numbers are this battle's: every enemy of the level's waves, the energy
// they paid (not what was saved before), and the game time since the battle began.
TEST_F(BattleFlowTest, TheVictoryPanelSumsUpTheBattle) {
  game->prefs().SetInt("energy", 500);
  std::string error;
  auto bot = vd::MakeBot("basic", engine(), error);
  ASSERT_TRUE(bot) << error;
  Play("wait 10", 10);  // the battle's time counts from its own start, not the run's
  game->StartLevel(2);
  engine().Step(1.0 / 60);  // the battle scene begins at the end of this frame
  const double start = engine().time().time;
  Play("", 600, "Victory", bot.get());
  ASSERT_EQ(Screen(), "Victory");
  int enemies = 0;
  for (const auto& wave : game->content().Level(2)->waves)
    for (const int n : wave.counts)
      enemies += n;
  const long seconds = std::lround(engine().time().time - start);
  ASSERT_GT(seconds, 60);
  char time[48];
  std::snprintf(time, sizeof time, "%ld:%02ld", seconds / 60, seconds % 60);
  const rt::SceneObject* summary = engine().Find("Summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetComponent<rt::Text>()->text,
            "Kills: " + std::to_string(enemies) + "   Energy earned: " +
                std::to_string(GameStats::Get().energy - 500) + "   Time: " + time);
}

// A new player's first battle, from a fresh store: the tutorial's four steps hold the waves back;
// once it is over, the energy its wolves pay buys a first upgrade before the battle is won.
TEST_F(BattleFlowTest, FirstBattleFromAFreshStoreTutorialThenAnUpgradeThenVictory) {
  game->prefs().DeleteAll();
  game->StartLevel(1);
  Play("wait 1\n", 1.1);
  EXPECT_EQ(Tutorial(), 0) << "step 0 shows at once";
  const int enemies = GameStats::Get().enemiesToKill;
  ASSERT_GT(enemies, 0);

  struct Step {
    const char* press;
    int tutorial;  // the step reached after the press
    const char* screen;
  };
  const Step steps[] = {
      {"SpawnSwordman", 0, "Play"},  // out of turn: nothing is bought
      {"SpawnLabor", 1, "Play"},     // the worker the step asks for
      {"SpawnLabor", 1, "Play"},     // out of turn
      {"SpawnSwordman", 2, "Play"},  // the soldier
      {"ShowUI.3", 3, "Play"},       // the upgrades: the dialog shows instead of the screen
  };
  for (const Step& step : steps) {
    Play(std::string("click ") + step.press + "\nwait 5\n", 5.1);
    EXPECT_EQ(Tutorial(), step.tutorial) << step.press;
    EXPECT_EQ(Screen(), step.screen) << step.press;
    EXPECT_EQ(EnemiesOnTheField(), 0) << "no wave before the tutorial ends (" << step.press << ")";
    EXPECT_EQ(GameStats::Get().enemiesToKill, enemies);
  }
  EXPECT_EQ(engine().FindObjectsOfType<vd::Worker>(true).size(), 1u) << "one worker bought";
  EXPECT_EQ(engine().FindObjectsOfType<vd::Soldier>(true).size(), 1u) << "one soldier bought";
  EXPECT_NE(engine().Find("TutorialDialog"), nullptr);
  Play("wait 30\n", 30.1);
  EXPECT_EQ(EnemiesOnTheField(), 0) << "the dialog still holds the waves";

  Play("click StepForward\nwait 6\n", 6.1);
  EXPECT_EQ(Tutorial(), 4);
  EXPECT_EQ(engine().Find("Tutorial"), nullptr) << "the overlay is gone";
  EXPECT_GT(EnemiesOnTheField(), 0) << "the first wave is under way";
  EXPECT_EQ(GameStats::Get().energy, 0) << "nothing killed yet";

  // A line of soldiers, then watch the energy as a player would, until it buys a first level.
  Play("click SpawnSpearman\nclick SpawnArcher\nclick SpawnRifleman\nclick SpawnArcher\n", 1);
  const int price = 300;  // the first level of any soldier's stat
  for (int second = 0; second < 400 && GameStats::Get().energy < price && Screen() == "Play";
       ++second)
    Play("wait 1\n", 1.01);
  ASSERT_EQ(Screen(), "Play") << "the battle is still on when the energy is there";
  ASSERT_GE(GameStats::Get().energy, price);
  ASSERT_GT(GameStats::Get().enemiesToKill, 0);
  const int energy = GameStats::Get().energy;
  Play(R"(click ShowUI.3
          click SetDefenceType.2
          click SetUpgradeType.2
          click Upgrade
          wait 0.5)",
       2);
  EXPECT_EQ(Screen(), "Upgrade");
  EXPECT_EQ(game->prefs().GetInt("Rifleman_damageLevel"), 1);
  EXPECT_EQ(GameStats::Get().energy, energy - price);
  EXPECT_EQ(game->prefs().GetInt("energy"), energy - price) << "the purchase is saved";

  Play("click Upgrade/Close\nuntil Victory 400\n", 420, "Victory");
  ASSERT_EQ(Screen(), "Victory");
  EXPECT_EQ(GameStats::Get().enemiesToKill, 0);
  EXPECT_EQ(game->prefs().GetInt("levels_played"), 1);
  EXPECT_EQ(game->prefs().GetInt("Rifleman_damageLevel"), 1);
  EXPECT_EQ(Tutorial(), 4);
}

// Someone who does only what the tutorial asks (one worker, one soldier) still wins the first
// battle, and it pays enough for a first upgrade.
TEST_F(BattleFlowTest, TheTutorialsOwnPurchasesWinTheFirstBattle) {
  game->prefs().DeleteAll();
  game->StartLevel(1);
  Play(R"(wait 1
          click SpawnLabor
          click SpawnSwordman
          click ShowUI.3
          wait 1
          click StepForward
          until Victory 400)",
       420, "Victory");
  ASSERT_EQ(Screen(), "Victory");
  EXPECT_GE(GameStats::Get().energy, 300);
}

TEST_F(BattleFlowTest, PauseFromTheHudAndFromTheBackground) {
  game->StartLevel(1);
  Play("wait 3\nclick ShowUI.5\n", 3.2);
  EXPECT_EQ(Screen(), "Pause");
  EXPECT_EQ(engine().timeScale(), 0.0f);
  const double stopped = engine().time().time;
  Play("wait 5\nclick Resume\n", 5.2);
  EXPECT_EQ(Screen(), "Play");
  EXPECT_EQ(engine().timeScale(), 1.0f);
  EXPECT_NEAR(engine().time().time, stopped, 0.1) << "no game time passed while paused";

  Play("background\nwait 2\nforeground\nwait 1\n", 3.2);
  EXPECT_EQ(Screen(), "Pause") << "coming back does not resume by itself";
  Play("click Resume\n", 0.2);
  EXPECT_EQ(Screen(), "Play");
}

TEST_F(BattleFlowTest, HomeFromThePausePanelArrivesInTheMainMenuWithTheClockRunning) {
  game->StartLevel(1);
  Play("wait 2\nclick ShowUI.5\n", 3);
  EXPECT_EQ(engine().timeScale(), 0.0f);
  Play("click Pause/Home\nuntil MainMenu 5\n", 6);
  EXPECT_EQ(engine().activeSceneName(), "MainMenu");
  EXPECT_EQ(engine().timeScale(), 1.0f);
  EXPECT_EQ(engine().sleepTimeout, -1) << "the menu keeps the display awake";
}

// The caged dragon's lock shows through the pause and victory panels: a press there is the
// panel's (the camera across the lane puts no control of theirs over the lock), and only a tap
// on the field frees the dragon.
TEST_F(BattleFlowTest, APressOnAPanelOverTheLockNeverReachesTheLock) {
  for (const UIType panel : {UIType::Play, UIType::Pause, UIType::Victory}) {
    SCOPED_TRACE(vd::UITypeName(panel));
    game->StartLevel(11);
    Play("wait 1\n", 1.1);
    if (panel != UIType::Play) vd::UIManager::defaultManager()->ShowUI(panel, true);
    Play("wait 0.1\n", 0.2);
    const rt::SceneObject* lock = engine().Find("lock");
    ASSERT_TRUE(lock && engine().mainCamera());
    const rt::Vec3 p = engine().mainCamera()->WorldToScreenPoint(lock->position());
    engine().Post({rt::InputEvent::Kind::PointerDown, {p.x, p.y}});
    engine().Post({rt::InputEvent::Kind::PointerUp, {p.x, p.y}});
    engine().Step(1.0 / 60);
    const rt::SceneObject* unlock = engine().Find("DrgnUnlkPnl");
    EXPECT_EQ(unlock && unlock->activeSelf(), panel == UIType::Play);
    EXPECT_EQ(Screen(), vd::UITypeName(panel));
    vd::UIManager::defaultManager()->ShowUI(UIType::Play, true);
  }
}

TEST_F(BattleFlowTest, BotWinsTheFirstLevel) {
  std::string error;
  auto bot = vd::MakeBot("basic", engine(), error);
  ASSERT_TRUE(bot) << error;
  game->StartLevel(1);
  Play("", 600, "Victory", bot.get());
  EXPECT_EQ(Screen(), "Victory");
  EXPECT_FALSE(vd::MakeBot("clever", engine(), error));
  EXPECT_EQ(error, "unknown bot \"clever\" (bots: basic, upgrader, novice, casual, expert)");
}

// The upgrader spends what it has at a battle's start on the stats it wants most, one level each
// (the first levels all cost the same), then goes back to the battle; the basic player never
// opens the screen.
TEST_F(BattleFlowTest, UpgraderSpendsItsEnergyBeforeTheFirstWave) {
  struct Case {
    const char* bot;
    int energy;
    std::vector<const char*> bought;  // the keys raised to 1, all others stay 0
  };
  const Case cases[] = {
      {"upgrader", 299, {}},
      {"upgrader", 300, {"Rifleman_damageLevel"}},
      {"upgrader",
       1000,
       {"Rifleman_damageLevel", "Swordman_healthLevel", "Rifleman_attackSpeedLevel"}},
      // Every first level it wants but the dragon's (350 each): the tower has no Health tab,
      // so nothing is bought for it, and the wanted pairs after it are still bought.
      {"upgrader",
       19 * 300,
       {"Rifleman_damageLevel", "Swordman_healthLevel", "Rifleman_attackSpeedLevel",
        "Archer_damageLevel", "Archer_attackRangeLevel", "Spearman_damageLevel",
        "Swordman_damageLevel", "Rifleman_healthLevel", "Archer_attackSpeedLevel",
        "Spearman_healthLevel", "Tower_damageLevel", "Tower_attackSpeedLevel",
        "Rifleman_attackRangeLevel", "Swordman_attackSpeedLevel", "Spearman_attackSpeedLevel",
        "Archer_healthLevel", "Spearman_attackRangeLevel", "Tower_attackRangeLevel",
        "Swordman_attackRangeLevel"}},
      // 450 more: the cheapest next is the dragon's speed (350), not a second level of what
      // the screen happens to show.
      {"upgrader",
       19 * 300 + 450,
       {"Rifleman_damageLevel",      "Swordman_healthLevel",      "Rifleman_attackSpeedLevel",
        "Archer_damageLevel",        "Archer_attackRangeLevel",   "Spearman_damageLevel",
        "Swordman_damageLevel",      "Rifleman_healthLevel",      "Archer_attackSpeedLevel",
        "Spearman_healthLevel",      "Tower_damageLevel",         "Tower_attackSpeedLevel",
        "Rifleman_attackRangeLevel", "Swordman_attackSpeedLevel", "Spearman_attackSpeedLevel",
        "Archer_healthLevel",        "Spearman_attackRangeLevel", "Tower_attackRangeLevel",
        "Swordman_attackRangeLevel", "Dragon_attackSpeedLevel"}},
      {"basic", 1000, {}},
  };
  const char* const kinds[] = {"Archer", "Rifleman", "Swordman", "Spearman", "Tower", "Dragon"};
  const char* const stats[] = {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel",
                               "_healthLevel"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bot) + " with " + std::to_string(c.energy));
    for (const char* kind : kinds)
      for (const char* stat : stats)
        game->prefs().DeleteKey(std::string(kind) + stat);
    game->prefs().SetInt("energy", c.energy);
    std::string error;
    auto bot = vd::MakeBot(c.bot, engine(), error);
    ASSERT_TRUE(bot) << error;
    game->StartLevel(1);
    Play("wait 4\n", 4, "", bot.get());
    EXPECT_EQ(Screen(), "Play") << "back in the battle";
    int spent = 0;
    for (const char* kind : kinds)
      for (const char* stat : stats) {
        const std::string key = std::string(kind) + stat;
        const bool wanted = std::find(c.bought.begin(), c.bought.end(), key) != c.bought.end();
        EXPECT_EQ(game->prefs().GetInt(key), wanted ? 1 : 0) << key;
        spent += wanted ? (std::string(kind) == "Dragon" ? 350 : 300) : 0;
      }
    EXPECT_EQ(GameStats::Get().energy, c.energy - spent);
  }
}

// "Next wave" brings the next wave at once once the current wave is all out, whether or not
// its animals are still on the field, and pays the content's coins for every whole second it
// saves, shown on the control: once, stored with the coins in one flush, and on disk.
TEST_F(BattleFlowTest, NextWaveComesOnceTheWaveIsAllOutAndPaysForTheSecondsSaved) {
  game->StartLevel(3);
  engine().Step(1.0 / 60);
  auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  auto* next = engine().FindObjectOfType<vd::NextWaveNow>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_NE(next, nullptr);
  const float perSecond = game->content().feedback.nextWaveBonusPerSecond;
  ASSERT_EQ(perSecond, 3) << "as content/feedback.json has it";
  rt::Button* button = engine().Find("CallNextWave")->GetComponent<rt::Button>();
  rt::Text* caption = engine().Find("CallNextWave")->FindChild("Caption")->GetComponent<rt::Text>();
  EXPECT_FALSE(button->interactable) << "nothing released yet";
  EXPECT_EQ(caption->text, "Next wave");
  while (spawner->waves[0].totalEnemies > 1)
    engine().Step(1.0 / 60);
  EXPECT_FALSE(button->interactable) << "one still to come out";
  const int before = GameStats::Get().coins;
  next->CallNextWave();
  EXPECT_EQ(GameStats::Get().coins, before) << "a press that brings nothing pays nothing";
  while (spawner->waves[0].totalEnemies > 0)
    engine().Step(1.0 / 60);
  engine().Step(1.0 / 60);
  ASSERT_GT(EnemiesOnTheField(), 0) << "the wave's animals are still about";
  ASSERT_GT(spawner->NextWaveTime, 2) << "the countdown still has a while to run";
  EXPECT_TRUE(button->interactable) << "all out: the call is open, field clear or not";
  const int bonus = static_cast<int>(std::floor((spawner->NextWaveTime - 0.5f) * perSecond));
  EXPECT_EQ(next->Bonus(), bonus);
  EXPECT_EQ(caption->text, "Next wave +" + std::to_string(bonus));

  const int coins = GameStats::Get().coins, energy = GameStats::Get().energy;
  next->CallNextWave();
  next->CallNextWave();  // a second press before the driver's step: no second bonus
  EXPECT_EQ(GameStats::Get().coins, coins + bonus);
  EXPECT_EQ(game->prefs().GetInt("coins"), coins + bonus);
  EXPECT_FALSE(game->prefs().unsaved()) << "the bonus went out in its flush";
  engine().Step(1.0 / 60);
  EXPECT_EQ(spawner->waveIndex, 1);
  EXPECT_NEAR(spawner->NextWaveTime, spawner->waves[2].wait, 0.1) << "the next countdown begins";
  EXPECT_EQ(GameStats::Get().coins, coins + bonus);
  EXPECT_EQ(GameStats::Get().energy, energy);
  engine().Step(1.0 / 60);  // the control looks at the driver's new wave
  EXPECT_FALSE(button->interactable) << "the new wave is coming out";
  EXPECT_EQ(caption->text, "Next wave");

  // At the last wave there is nothing to call.
  spawner->waveIndex = static_cast<int>(spawner->waves.size()) - 1;
  for (vd::Wave& wave : spawner->waves)
    wave.totalEnemies = 0;
  engine().Step(1.0 / 60);
  EXPECT_FALSE(button->interactable) << "the last wave";
  EXPECT_EQ(next->Bonus(), 0);

  // The coins the bonus paid are on disk: a new start reads them back from the store's file.
  game.reset();
  game = vdtest::StartGame(dir.path());
  ASSERT_TRUE(game);
  EXPECT_EQ(game->prefs().GetInt("coins"), coins + bonus);
}

// Controls while the clock stands still (an open panel): the call is refused and pays nothing.
TEST_F(BattleFlowTest, NextWaveWaitsWhileTheClockStandsStill) {
  game->StartLevel(3);
  engine().Step(1.0 / 60);
  auto* spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  auto* next = engine().FindObjectOfType<vd::NextWaveNow>();
  while (spawner->waves[0].totalEnemies > 0)
    engine().Step(1.0 / 60);
  engine().Step(1.0 / 60);
  ASSERT_TRUE(next->Ready());
  Play("click ShowUI.5\n", 0.2);  // the pause panel stops the clock
  ASSERT_EQ(engine().timeScale(), 0);
  const int coins = GameStats::Get().coins;
  const float countdown = spawner->NextWaveTime;
  Play("key N\nwait 0.1\n", 0.3);
  next->CallNextWave();  // whatever reaches the control: a shortcut, a script by name
  EXPECT_EQ(spawner->waveIndex, 0) << "no wave comes while the clock stands still";
  EXPECT_EQ(spawner->NextWaveTime, countdown);
  EXPECT_EQ(GameStats::Get().coins, coins);
}

// Once the dragon is free its offer and panel leave the HUD; the upgrader frees it once and
// its panel never opens again.
TEST_F(BattleFlowTest, UpgraderFreesTheDragonOnceThenLeavesItsPanelAlone) {
  std::string error;
  auto bot = vd::MakeBot("upgrader", engine(), error);
  ASSERT_TRUE(bot) << error;
  game->StartLevel(20);  // its starting coins pay for the dragon at once
  Play("wait 4\n", 4, "", bot.get());
  ASSERT_EQ(game->prefs().GetInt("DragonP", 0), 1);
  for (int frame = 0; frame < 6 * 60; ++frame) {
    bot->BeforeFrame();
    engine().Step(1.0 / 60);
    ASSERT_EQ(engine().Find("DrgnUnlkPnl"), nullptr) << "opened again at frame " << frame;
  }
}

// The report counts the soldiers bought from how far their prices rose, by the content's step.
TEST(BattleReport, CountsTheSoldiersBoughtWhateverThePriceStep) {
  for (const char* step : {"5", "7"}) {
    SCOPED_TRACE(step);
    vdtest::TempDir dir;
    const auto content = dir.path() / "content";
    std::filesystem::copy(vd::DefaultContentDir(), content,
                          std::filesystem::copy_options::recursive);
    std::string soldiers = vd::ReadFileText(content / "soldiers.json").value();
    const std::string shipped = "\"priceStep\": 5";
    ASSERT_NE(soldiers.find(shipped), std::string::npos);
    soldiers.replace(soldiers.find(shipped), shipped.size(), "\"priceStep\": " + std::string(step));
    std::ofstream(content / "soldiers.json", std::ios::trunc) << soldiers;
    vd::GameOptions options;
    options.contentDir = content;
    auto game = vdtest::StartGame(dir.path() / "data", options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(30);
    for (int frame = 0; frame < 10; ++frame)
      game->engine().Step(1.0 / 60);
    auto* shop = game->engine().FindObjectOfType<vd::SoldierSpwaner>();
    ASSERT_TRUE(shop);
    for (const char* buy : {"SpawnArcher", "SpawnArcher", "SpawnRifleman", "SpawnLabor"})
      shop->CallOperation(buy);
    EXPECT_EQ(vd::Report(*game, "running", nullptr)["soldiersBought"], 3);
    game.reset();
  }
}

TEST(BrokenContent, StopsTheStartWithTheFileAndPlace) {
  vdtest::TempDir dir;
  const auto content = dir.path() / "content";
  std::filesystem::copy(vd::DefaultContentDir(), content, std::filesystem::copy_options::recursive);
  std::ofstream(content / "field.json") << R"({"camera": {"position": [0, 0]}})";
  vd::GameOptions options;
  options.dataDir = dir.path() / "data";
  options.contentDir = content;
  std::string error;
  int code = 0;
  EXPECT_FALSE(vd::Game::Start(options, error, code));
  EXPECT_EQ(code, vd::Game::kBadSetup);
  EXPECT_NE(error.find("field.json: camera.position: expected a position [x, y, z]"),
            std::string::npos)
      << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "nothing written";
}

}  // namespace
