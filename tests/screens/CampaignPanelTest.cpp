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
#include "frontend/TextFit.h"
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
  // Wins `level` and lets the victory panel's row of stars play out.
  void Win(int level = 30) {
    WinOnly(level);
    for (int i = 0; i < 180; ++i)
      engine.Step(1.0 / 60);
  }
  // Wins `level`; the panel has just shown.
  void WinOnly(int level = 30) {
    engine.LoadScene("PlayScene");
    engine.Step(1.0 / 60);
    GameStats::Get().currentLevel = level;
    vd::UIManager::defaultManager()->ShowUI(vd::UIType::Victory, true);
    engine.Step(1.0 / 60);
  }
  float X(const char* name) {
    return engine.Find(name)->GetComponent<rt::RectTransform>()->anchoredPosition.x;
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

// Many levels short of three read as runs and, past a line's worth, a count; the line keeps the
// size it is authored at inside its box, however the short levels fall.
TEST(CampaignPanel, ManyLevelsShortOfThreeStayOneShortLineInsideTheBox) {
  Saved none;
  Saved odd = AllThree(), threes = AllThree(), pairs = AllThree();
  for (int level = 1; level <= 30; level += 2)
    odd[level] = 2;
  for (int level = 1; level <= 30; ++level)
    if (level % 4 != 0) threes[level] = 1;
  for (int level = 1; level <= 30; ++level)
    if (level % 3 != 0) pairs[level] = 0;
  const struct {
    const char* name;
    Saved stars;
    std::string missing;
  } cases[] = {
      {"none won but the last, just won", none, "Levels short of three stars: 1-29"},
      {"every other", odd, "Levels short of three stars: 1, 3, 5, 7, 9, 11 and 9 more"},
      {"runs of three", threes,
       "Levels short of three stars: 1-3, 5-7, 9-11, 13-15, 17-19, 21-23 and 4 more"},
      {"runs of two", pairs, "Levels short of three stars: 1, 2, 4, 5, 7, 8 and 14 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vdtest::StoreFile store;
    Save(store.file, c.stars, 30);
    CampaignWin game(store.file);
    game.Win();
    EXPECT_EQ(Label(game.engine, "ShortOfThree"), c.missing);
    const rt::SceneObject* label = game.engine.Find("ShortOfThree");
    ASSERT_NE(label, nullptr);
    const rt::Text* text = label->GetComponent<rt::Text>();
    const rt::Rect box = label->GetComponent<rt::RectTransform>()->CanvasRect();
    EXPECT_EQ(fe::FitFontSize(text->text, box, text->fontSize), text->fontSize);
  }
}

// The last level's own stars light up in view; the campaign's panel comes over them once the row
// has played. Without Next after the last level, Home and Restart stand centred; before it, the
// row keeps its three places.
TEST(CampaignPanel, OpensAfterTheStarsAndTheRowCentresWithoutNext) {
  vdtest::StoreFile store;
  Save(store.file, AllThree(), 29);
  CampaignWin game(store.file);
  game.WinOnly(29);
  EXPECT_EQ(game.engine.Find("CampaignWon"), nullptr);
  ASSERT_NE(game.engine.Find("Next"), nullptr);
  EXPECT_LT(game.X("Victory/Home"), game.X("Victory/Restart"));
  EXPECT_LT(game.X("Victory/Restart"), game.X("Next"));
  EXPECT_FLOAT_EQ(game.X("Victory/Restart"), 0);

  game.WinOnly(30);
  const int earned = vd::BattleState::Of(game.engine).stars;
  const auto star = [&](int i) {
    return game.engine.Find("VictoryStar." + std::to_string(i))->GetComponent<rt::Image>()->sprite;
  };
  EXPECT_EQ(game.engine.Find("Next"), nullptr);
  EXPECT_FLOAT_EQ(game.X("Victory/Home"), -game.X("Victory/Restart"));
  EXPECT_LT(game.X("Victory/Home"), 0);
  int lit = 0;
  bool openedBeforeTheRow = false;
  for (int i = 0; i < 240 && !game.engine.Find("CampaignWon"); ++i) {
    game.engine.Step(1.0 / 60);
    lit = 0;
    for (int s = 1; s <= 3; ++s)
      lit += star(s) == game.screens.victoryStars.on;
  }
  ASSERT_NE(game.engine.Find("CampaignWon"), nullptr);
  openedBeforeTheRow = lit < earned;
  EXPECT_FALSE(openedBeforeTheRow) << lit << " of " << earned;
  EXPECT_GT(earned, 0);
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
