// The level selection: which levels are open, the pages, and what a level's button starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/GameStats.h"
#include "menus/LevelButton.h"
#include "menus/LevelSelection.h"
#include "menus/MenuFixture.h"
#include "menus/SceneLoader.h"
#include "platform/UI.h"

namespace {

using vd::LevelButton;
using vd::LevelSelection;

// The helpers find level buttons by object name, such as OnClick.7, and read the pages from the
// LevelSelection of the current scene. Each test therefore opens the scene before using them, and
// after another Open they look up the new scene's objects.
class LevelSelectionTest : public vdtest::MenuTest {
 protected:
  std::string Name(int level) { return "OnClick." + std::to_string(level); }
  LevelButton& Button(int level) {
    // Finds buttons on hidden pages too. The level must have a button, since the pointers are
    // dereferenced at once.
    return *engine.FindIncludingInactive(Name(level))->GetComponent<LevelButton>();
  }
  // The page shown, counted from 0; -1 unless exactly one is.
  int ShownPage() {
    int shown = -1, count = 0;
    for (size_t i = 0; i < Pages().size(); ++i)
      if (Pages()[i]->activeSelf()) {
        shown = static_cast<int>(i);
        ++count;
      }
    return count == 1 ? shown : -1;
  }
  const std::vector<rt::Ref<rt::SceneObject>>& Pages() {
    // The reference points into the scene's own object, so it must not be kept across an Open.
    return engine.FindObjectOfType<LevelSelection>()->pages;
  }
  // Shows the level's page and presses its button.
  void Press(int level) {
    // Find passes over inactive objects, so the loop ends once the page holding the button is the
    // one shown. The pages wrap, so any starting page will do, but a level that is on no page
    // would keep it turning for ever.
    while (!engine.Find(Name(level)))
      Click("NextPage");
    Click(Name(level));
  }
};

// A won level shows its best stars, lit from the left; the total over every level stands at the
// top, a hand-edited value counted only up to three.
TEST_F(LevelSelectionTest, EachWonLevelShowsItsStarsAndTheTotalTheirSum) {
  prefs.SetInt("levels_played", 3);
  const int stored[] = {3, 1, 0, 7, 2};  // level 4 is not won yet, its stars are not shown
  for (int level = 1; level <= 5; ++level)
    prefs.SetInt("stars_" + std::to_string(level), stored[level - 1]);
  // A negative value must add nothing to the total rather than take a star away.
  prefs.SetInt("stars_30", -1);
  Open("LevelSelection");
  // One pattern for each won level, read only while level is at most 3.
  const char* const want[] = {"+++", "+--", "---"};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    const LevelButton& button = Button(level);
    ASSERT_EQ(button.stars.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const rt::Image* star = button.stars[i].get();
      // The star objects exist on every button; an unwon level hides them instead of showing them
      // unlit.
      EXPECT_EQ(star->gameObject().activeSelf(), level <= 3);
      if (level <= 3) {
        EXPECT_EQ(star->sprite, want[level - 1][i] == '+' ? "star_on" : "star_off") << i;
      }
    }
  }
  // The sum is 3 + 1 + 0 + 3 + 2 = 9: level 4's 7 counts as 3, and levels 4 and 5 count although
  // they are not won. The 90 is 30 levels of three stars.
  EXPECT_EQ(engine.Find("StarTotal")->GetComponent<rt::Text>()->text, "Stars 9 / 90");
}

// A won level carries its mark, the next one to play says so, and only it; the page indicator
// follows the page shown, wrapping round with it.
TEST_F(LevelSelectionTest, WonLevelsTheNextOneAndThePageShow) {
  // The ends matter most: with 0 played no level is won and level 1 is next, with 30 played every
  // level is won and none is next.
  for (const int played : {0, 1, 12, 29, 30}) {
    SCOPED_TRACE(played);
    prefs.SetInt("levels_played", played);
    Open("LevelSelection");
    for (int level = 1; level <= 30; ++level) {
      EXPECT_EQ(Button(level).wonMark->activeSelf(), level <= played) << level;
      EXPECT_EQ(Button(level).nextMark->activeSelf(), level == played + 1) << level;
    }
  }
  // The remembered page is static and outlives the scene, so it is set before opening to make the
  // indicator start at 1/3.
  LevelSelection::currentPage() = 0;
  Open("LevelSelection");
  const auto page = [this] { return engine.Find("PageIndicator")->GetComponent<rt::Text>()->text; };
  EXPECT_EQ(page(), "1/3");
  for (const char* expected : {"2/3", "3/3", "1/3"}) {
    Click("NextPage");
    EXPECT_EQ(page(), expected);
  }
  Click("PreviousPage");
  EXPECT_EQ(page(), "3/3");
}

TEST_F(LevelSelectionTest, LevelsOpenOneAfterAnother) {
  const struct {
    int played;
    // One more than the levels played, but never above 30: after 29 wins level 30 is open, and
    // after 30 wins there is no further level to open.
    int lastOpen;
  } cases[] = {{0, 1}, {1, 2}, {7, 8}, {29, 30}, {30, 30}};
  for (const auto& c : cases) {
    prefs.SetInt("levels_played", c.played);
    Open("LevelSelection");
    for (int level = 1; level <= 30; ++level) {
      const bool locked = level > c.lastOpen;
      EXPECT_EQ(Button(level).locked(), locked) << c.played << " played, level " << level;
      EXPECT_EQ(Button(level).lockImage->activeSelf(), locked) << c.played << ", " << level;
      // The lock still says which level it holds.
      rt::SceneObject* number = Button(level).lockImage->FindChild("LockedNumber");
      ASSERT_NE(number, nullptr) << level;
      EXPECT_EQ(number->GetComponent<rt::Text>()->text, std::to_string(level));
    }
  }
}

TEST_F(LevelSelectionTest, ALockedLevelIgnoresPressesAndAnOpenOneStartsItsBattle) {
  prefs.SetInt("levels_played", 0);
  Open("LevelSelection");
  rt::LogRecorder log;
  // With nothing won, level 2 is the first locked level. An empty scene name shows that the press
  // asked for no load.
  Press(2);
  EXPECT_TRUE(vd::SceneLoader::sceneToLoad().empty());
  EXPECT_FALSE(log.Contains("level click"));

  prefs.SetInt("levels_played", 6);
  prefs.SetInt("energy", 77);
  Open("LevelSelection");
  // The clock is stopped first, so a time scale of 1 afterwards can only come from starting the
  // level.
  engine.SetTimeScale(0);
  Press(7);
  // The same recorder held no such line after the locked press, so this one belongs to level 7.
  EXPECT_TRUE(log.Contains("level click"));
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_EQ(vd::GameStats::Get().currentLevel, 7);
  EXPECT_EQ(vd::GameStats::Get().coins, vd::GameStats::StartingCoins(7)) << "the level's stats";
  EXPECT_EQ(vd::GameStats::Get().energy, 77);
  EXPECT_EQ(vd::SceneLoader::sceneToLoad(), "PlayScene");
  EXPECT_TRUE(vd::SceneLoader::showad());
  // Until now the battle scene has only been asked for; the loader needs some running time before
  // it becomes the active one.
  RunFor(2.2);
  EXPECT_EQ(engine.activeSceneName(), "PlayScene");
}

TEST_F(LevelSelectionTest, EachButtonShowsItsLevel) {
  Open("LevelSelection");
  for (int level : {1, 7, 10, 11, 30})
    EXPECT_EQ(Button(level).titleLabel->text, std::to_string(level));
}

TEST_F(LevelSelectionTest, PagesWrapAroundBothWays) {
  Open("LevelSelection");
  ASSERT_EQ(Pages().size(), 3u);
  ASSERT_EQ(ShownPage(), 0);
  // Three presses back go once round from page 0, and three forward go round the other way. After
  // each one the page on screen and the remembered page must agree.
  const struct {
    const char* press;
    int page;
  } steps[] = {{"PreviousPage", 2}, {"PreviousPage", 1}, {"PreviousPage", 0},
               {"NextPage", 1},     {"NextPage", 2},     {"NextPage", 0}};
  for (const auto& s : steps) {
    Click(s.press);
    EXPECT_EQ(ShownPage(), s.page) << s.press;
    EXPECT_EQ(LevelSelection::currentPage(), s.page) << s.press;
  }
}

TEST_F(LevelSelectionTest, OpeningAgainShowsThePageLeftAndEveryPageFitsTheScreen) {
  Open("LevelSelection");
  // Leaves from the second page, so that finding index 1 later cannot be mistaken for the default
  // first page.
  Click("NextPage");
  Click("Back");
  RunFor(2.2);
  ASSERT_EQ(engine.activeSceneName(), "MainMenu");
  Open("LevelSelection");
  EXPECT_EQ(ShownPage(), 1);
  EXPECT_EQ(LevelSelection::currentPage(), 1);
  for (int level = 1; level <= 30; ++level) {
    // Only one page is active at a time, so the lookup has to include inactive objects for the
    // layout of all 30 buttons to be checked.
    const rt::Rect r =
        engine.FindIncludingInactive(Name(level))->GetComponent<rt::RectTransform>()->CanvasRect();
    EXPECT_GE(r.x, 0) << level;
    EXPECT_GE(r.y, 0) << level;
    EXPECT_LE(r.x + r.width, 1920) << level;
    EXPECT_LE(r.y + r.height, 1080) << level;
  }
}

TEST_F(LevelSelectionTest, ARememberedPageBeyondTheScreensPagesStartsAtTheFirst) {
  // Valid pages are 0 to 2. Opening must correct the remembered value itself as well as the page
  // shown, or the two would disagree.
  LevelSelection::currentPage() = 7;
  Open("LevelSelection");
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_EQ(LevelSelection::currentPage(), 0);
}

}  // namespace
