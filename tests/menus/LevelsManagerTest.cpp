// The battle scene's level: built from its template by the LevelsManager, and the level start
// told to the analytics service, again on every restart.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "menus/LevelsManager.h"
#include "menus/SceneLoader.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::EnemySpawner;
using vd::LevelsManager;

// Runs the real game on a temporary data folder, with a recorder standing in for the analytics
// service. Tests start a level, let frames pass with RunFor, then look at the scene's objects and
// at the events recorded.
class LevelsManagerTest : public ::testing::Test {
 protected:
  LevelsManagerTest() {
    game = vdtest::StartGame(dir.path());
    game->prefs().SetInt("tutorial", 4);
    engine().SetAnalytics(&analytics);
  }
  // The engine holds a pointer to analytics, which is declared after game and so would be
  // destroyed before it. Resetting the game here ends it while the recorder and the folder still
  // exist.
  ~LevelsManagerTest() override { game.reset(); }
  rt::Engine& engine() { return game->engine(); }
  void RunFor(double seconds) {
    // Steps in frames of a sixtieth of a second: 0.1 gives 6 steps, and a part of a frame left
    // over counts as a whole one.
    for (int i = 0; i < seconds * 60; ++i)
      engine().Step(1.0 / 60);
  }
  static rt::RecordingAnalytics::Event Started(const char* level) {
    return {"LevelStart", {{"Level No", level}}};
  }

  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
  rt::RecordingAnalytics analytics;
};

TEST_F(LevelsManagerTest, TheChosenLevelIsBuiltAtTheSpawnersPlace) {
  for (int level : {1, 3, 30}) {
    game->StartLevel(level);
    RunFor(0.1);
    const auto* manager = engine().FindObjectOfType<LevelsManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->value, std::to_string(level));
    // The manager holds the templates of all levels, whichever one is built.
    EXPECT_EQ(manager->levelTemplates.size(), 30u);
    const auto* spawner = engine().FindObjectOfType<EnemySpawner>();
    ASSERT_NE(spawner, nullptr) << level;
    const rt::SceneObject* root = spawner->gameObject().parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Level" + std::to_string(level));
    // The built level hangs under the manager's object, and the spawner directly under the level.
    EXPECT_EQ(root->parent(), &manager->gameObject());
    const rt::Vec3 at = spawner->gameObject().position();
    const rt::Vec3 want = game->content().field.spawner.position;
    EXPECT_NEAR(at.x, want.x, 1e-4f);
    EXPECT_NEAR(at.y, want.y, 1e-4f);
    EXPECT_NEAR(at.z, want.z, 1e-4f);
    EXPECT_EQ(spawner->waves.size(), game->content().Level(level)->waves.size()) << level;
  }
}

TEST_F(LevelsManagerTest, ARestartLogsTheStartAgainAndBuildsTheLevelAfresh) {
  game->StartLevel(2);
  RunFor(20);  // the first wave under way
  ASSERT_EQ(analytics.events, std::vector{Started("2")});
  // This reference is kept across the restart on purpose: it turns false once its object is
  // destroyed, which is how the test sees that the old level is gone.
  rt::Ref<EnemySpawner> first = engine().FindObjectOfType<EnemySpawner>();
  // Every enemy of every wave, summed from the content. After the restart the count left to kill
  // must be back at this full number.
  const int total = [&] {
    int n = 0;
    for (const auto& w : game->content().Level(2)->waves)
      for (int c : w.counts)
        n += c;
    return n;
  }();
  // Enemies must be alive before the restart, or the empty list afterwards would prove nothing.
  ASSERT_FALSE(EnemySpawner::enemies().empty());

  vd::SceneLoader::LoadScene("PlayScene", false);  // the panels' Restart
  // Long enough for the loader to change scenes, yet short enough that the new level has not sent
  // its first enemies.
  RunFor(2.2);
  EXPECT_EQ(analytics.events, (std::vector{Started("2"), Started("2")}));
  EXPECT_FALSE(first) << "the old level went with the old scene";
  const auto* again = engine().FindObjectOfType<EnemySpawner>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->waveIndex, 0);
  EXPECT_TRUE(EnemySpawner::enemies().empty());
  EXPECT_EQ(vd::GameStats::Get().enemiesToKill, total);
}

TEST_F(LevelsManagerTest, WithoutAnAnalyticsServiceTheLevelIsStillBuilt) {
  engine().SetAnalytics(nullptr);
  game->StartLevel(5);
  RunFor(0.1);
  EXPECT_NE(engine().FindObjectOfType<EnemySpawner>(), nullptr);
  // The recorder is no longer attached to the engine, so it must stay empty even though a level
  // started.
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(LevelsManagerTest, ALevelWithoutATemplateIsNamedAndBuildsNothing) {
  rt::LogRecorder log;
  // One past the 30 templates. The level is set directly and the scene loaded by the engine, so
  // the manager itself meets the number.
  vd::GameStats::Get().currentLevel = 31;
  engine().LoadScene("PlayScene");
  RunFor(0.1);
  EXPECT_TRUE(log.Contains("battle: no level template for level 31"));
  EXPECT_EQ(engine().FindObjectOfType<EnemySpawner>(), nullptr);
  // The start is still reported, although no level was built for it.
  EXPECT_EQ(analytics.events, std::vector{Started("31")});
}

}  // namespace
