// The campaign's closing panel after the last level's win: the stars of every level added up and
// the levels short of three, from what the store's file holds; and the level selection marking
// those levels once the campaign is won.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "config/MenusContent.h"
#include "config/ScreensContent.h"
#include "menus/LevelButton.h"
#include "scenes/BattlePanels.h"
#include "scenes/LoaderTemplate.h"
#include "scenes/Scenes.h"
#include "screens/CampaignPanel.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::GameStats;

// Stars per level as saved; a level left out has none.
using Saved = std::map<int, int>;

Saved AllThree() {
  Saved s;
  for (int level = 1; level <= 30; ++level)
    s[level] = 3;
  return s;
}

void Save(const std::filesystem::path& file, const Saved& stars, int played) {
  rt::PrefStore prefs(file);
  prefs.SetInt("levels_played", played);
  for (const auto& [level, n] : stars)
    prefs.SetInt(vd::StarsKey(level), n);
  prefs.Flush();
}

std::string Label(const rt::Engine& engine, const char* name) {
  const rt::SceneObject* o = engine.Find(name);
  return o ? o->GetComponent<rt::Text>()->text : "(not shown)";
}

// The last level won over a store reopened from its file.
struct CampaignWin {
  explicit CampaignWin(const std::filesystem::path& file) : prefs(file) {
    auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
    EXPECT_TRUE(loaded.content) << loaded.error;
    if (loaded.content) screens = *loaded.content;
    engine.AddScene("PlayScene", [this](rt::Engine& e) {
      const vd::BattlePanels panels = vd::BuildBattlePanels(e, screens);
      // The campaign's length, as the battle scene gives it from the content.
      panels.victory->lastLevel = 30;
      panels.victory->campaignPanel->GetComponent<vd::CampaignPanel>()->levels = 30;
    });
    vd::RegisterLoaderTemplate(engine, screens);
  }
  void Win() {
    engine.LoadScene("PlayScene");
    engine.Step(1.0 / 60);
    GameStats::Get().currentLevel = 30;
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Victory, true);
    engine.Step(1.0 / 60);
  }
  rt::LogRecorder quiet;
  rt::PrefStore prefs;
  rt::Engine engine{prefs};
  vd::ScreensContent screens;
};

TEST(CampaignPanel, SaysTheStarsWonAndTheLevelsShortOfThreeFromTheFile) {
  Saved some = AllThree();
  some[4] = 2;
  some[12] = 1;
  some.erase(27);  // never saved: no stars
  some[9] = 7;     // a hand-edited value counts as three, no more
  Saved first = AllThree();
  first[1] = 2;
  const struct {
    const char* name;
    Saved stars;
    std::string total, missing;  // what the panel says; "(not shown)" for a label hidden
    bool allThree;
  } cases[] = {
      {"three everywhere", AllThree(), "Stars won: 90 of 90", "(not shown)", true},
      {"some short", some, "Stars won: 84 of 90", "Levels short of three stars: 4, 12, 27", false},
      {"only the first", first, "Stars won: 89 of 90", "Levels short of three stars: 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vdtest::StoreFile store;
    Save(store.file, c.stars, 30);
    CampaignWin game(store.file);
    game.Win();
    ASSERT_NE(game.engine.Find("CampaignWon"), nullptr);
    EXPECT_EQ(Label(game.engine, "CampaignStars"), c.total);
    EXPECT_EQ(Label(game.engine, "ShortOfThree"), c.missing);
    EXPECT_EQ(game.engine.Find("AllThree") != nullptr, c.allThree);
  }
}

// A replay that raises a level to three stars shows on the next win's panel.
TEST(CampaignPanel, TheNextWinsPanelCountsTheStarsRaisedSince) {
  vdtest::StoreFile store;
  Saved stars = AllThree();
  stars[4] = 2;
  Save(store.file, stars, 30);
  CampaignWin game(store.file);
  game.Win();
  EXPECT_EQ(Label(game.engine, "ShortOfThree"), "Levels short of three stars: 4");
  game.prefs.SetInt(vd::StarsKey(4), 3);  // as a won replay of level 4 stores it
  game.Win();
  EXPECT_EQ(Label(game.engine, "CampaignStars"), "Stars won: 90 of 90");
  EXPECT_EQ(game.engine.Find("ShortOfThree"), nullptr);
  EXPECT_NE(game.engine.Find("AllThree"), nullptr);
}

// Once the last level is won, the selection marks every level short of three stars; before, none.
TEST(CampaignSelection, MarksTheLevelsShortOfThreeOnceTheCampaignIsWon) {
  for (const int played : {29, 30}) {
    SCOPED_TRACE(played);
    vdtest::StoreFile store;
    Saved stars = AllThree();
    stars[1] = 2;
    stars[17] = 0;
    stars.erase(30);
    Save(store.file, stars, played);
    rt::PrefStore prefs(store.file);
    rt::Engine engine(prefs);
    auto loaded = vd::LoadMenusContent(vd::DefaultContentDir());
    ASSERT_TRUE(loaded.content) << loaded.error;
    const vd::MenusContent menus = *loaded.content;
    vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
    engine.AddScene("LevelSelection",
                    [&menus](rt::Engine& e) { vd::BuildLevelSelectionScene(e, menus, 30); });
    engine.LoadScene("LevelSelection");
    engine.Step(1.0 / 60);
    for (int level = 1; level <= 30; ++level) {
      const auto* button = engine.FindIncludingInactive("OnClick." + std::to_string(level))
                               ->GetComponent<vd::LevelButton>();
      ASSERT_TRUE(button->shortMark);
      const bool marked = played == 30 && (level == 1 || level == 17 || level == 30);
      EXPECT_EQ(button->shortMark->activeSelf(), marked) << level;
    }
  }
}

}  // namespace
