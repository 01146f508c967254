// A campaign is as long as the content's list of levels: a content of three levels has three
// buttons on the selection, ends its campaign with the third level's win and keeps a stored
// progress of 3 (not 4).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/Content.h"
#include "menus/LevelSelection.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "screens/UIManager.h"
#include "support/GameStart.h"
#include "support/ShortCampaign.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ShortCampaign, TheLevelsFileSaysHowManyLevelsThereAre) {
  vdtest::TempDir dir;
  vdtest::WriteShortCampaign(dir.path() / "three", 3);
  const auto three = vd::LoadContent(dir.path() / "three");
  ASSERT_TRUE(three.content) << three.error;
  EXPECT_EQ(three.content->LevelCount(), 3);
  vdtest::WriteShortCampaign(dir.path() / "one", 1);
  const auto one = vd::LoadContent(dir.path() / "one");
  ASSERT_TRUE(one.content) << one.error;
  EXPECT_EQ(one.content->LevelCount(), 1);
  // The loading screen names every level, and only those.
  for (const size_t names : {2u, 4u, 30u}) {
    const fs::path folder = dir.path() / ("names" + std::to_string(names));
    vdtest::WriteShortCampaign(folder, 3, names);
    const auto loaded = vd::LoadContent(folder);
    EXPECT_FALSE(loaded.content);
    EXPECT_EQ(loaded.error, (folder / "screens.json").string() +
                                ": loader.levelNames: expected 3 texts, got " +
                                std::to_string(names));
  }
}

class ShortCampaignGame : public vdtest::GameTest {
 protected:
  ShortCampaignGame() { vdtest::WriteShortCampaign(dir.path() / "content", 3); }
  void Start() {
    vd::GameOptions options;
    options.contentDir = dir.path() / "content";
    game = vdtest::StartGame(dir.path() / "data", options);
  }
};

TEST_F(ShortCampaignGame, TheSelectionShowsItsLevelsAndTheLastWinEndsTheCampaign) {
  Start();
  ASSERT_TRUE(game);
  engine().LoadScene("LevelSelection");
  Frames(2);
  for (int level = 1; level <= 4; ++level)
    EXPECT_EQ(engine().FindIncludingInactive("OnClick." + std::to_string(level)) != nullptr,
              level <= 3)
        << level;
  const auto* selection = engine().FindObjectOfType<vd::LevelSelection>();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->pages.size(), 1u);
  ASSERT_TRUE(selection->starTotalLabel);
  EXPECT_EQ(selection->starTotalLabel->text, selection->starTotalText + " 0 / 9");

  for (const int level : {2, 3}) {
    SCOPED_TRACE(level);
    game->StartLevel(level);
    Frames(2);
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Victory, true);
    Frames(150);  // the campaign's panel comes once the level's stars have lit
    const bool last = level == 3;
    EXPECT_EQ(engine().Find("CampaignWon") != nullptr, last);
    EXPECT_EQ(engine().Find("Next") != nullptr, !last);
    EXPECT_EQ(game->prefs().GetInt("levels_played", 0), level);
  }
}

// The stored progress runs to the content's last level: one past it reads as nothing won.
TEST_F(ShortCampaignGame, StoredProgressRunsToTheLastLevel) {
  const fs::path file = dir.path() / "data" / "prefs.sqlite3";
  for (const int stored : {0, 3, 4, 30}) {
    SCOPED_TRACE(stored);
    game.reset();
    fs::remove_all(dir.path() / "data");
    fs::create_directories(dir.path() / "data");
    rt::PrefStore(file).SetInt("levels_played", stored);
    rt::LogRecorder log;
    Start();
    ASSERT_TRUE(game);
    const bool usable = stored <= 3;
    EXPECT_EQ(game->prefs().GetInt("levels_played", 0), usable ? stored : 0);
    EXPECT_EQ(log.Contains("the stored \"levels_played\" of " + std::to_string(stored) +
                           " is outside 0 to 3"),
              !usable);
  }
}

}  // namespace
