// The victory, defeat and pause dialogs: the progress they record and the ways out of a battle.
#include <string>

#include "battle/GameStats.h"
#include "config/Content.h"
#include "config/ScreensContent.h"
#include "menus/SceneLoader.h"
#include "scenes/BattlePanels.h"
#include "scenes/LoaderTemplate.h"
#include "support/EngineFixture.h"

namespace {

using vd::GameStats;
using vd::UIManager;
using vd::UIType;

// Stands up the battle's panels in a small scene named PlayScene, with no animals or soldiers, and
// drives them by pressing visible controls and stepping time. A load of that scene runs the
// builder again, which replaces `panels` and counts up `battlesBuilt`, so a test can tell a fresh
// battle from the one it left. The level goes in through the shared GameStats, and the outcome is
// read from the preference store, the log, the active scene and the engine's clock. The fixture
// registers no MainMenu: a test in which Home should succeed has to add that scene before pressing
// it.
class DialogsTest : public vdtest::EngineTest {
 protected:
  DialogsTest() {
    auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
    // A constructor cannot use ASSERT, which returns from the function, so the check is an EXPECT
    // and the copy below is guarded separately.
    EXPECT_TRUE(loaded.content) << loaded.error;
    if (loaded.content) screens = *loaded.content;
    // The builder reads `lastLevel` when the scene loads, not when it is registered, so a test
    // that changes it must load PlayScene again.
    engine.AddScene("PlayScene", [this](rt::Engine& e) {
      panels = vd::BuildBattlePanels(e, screens);
      panels.victory->lastLevel = lastLevel;  // as the battle scene sets it from the content
      ++battlesBuilt;
    });
    vd::RegisterLoaderTemplate(engine, screens);
    engine.LoadScene("PlayScene");
    Frames(1);
  }
  // Looks the manager up at each call, as a scene load may replace it. It needs a loaded scene
  // that has one.
  UIManager& ui() { return *UIManager::defaultManager(); }

  // A failed ASSERT leaves this helper alone, and the calling test goes on to its next line.
  void Click(const std::string& name) {
    ASSERT_TRUE(vdtest::PressControl(engine, name)) << "no visible control " << name;
    Frames(1);
  }
  // Pause is opened by its button as a player would. The other two are shown directly, since no
  // battle is fought here that could end in them.
  void OpenPanel(UIType type) {
    if (type == UIType::Pause)
      Click("ShowUI.5");
    else
      ui().ShowUI(type, true);
  }
  int CountErrors() const {
    int n = 0;
    for (const auto& line : log.lines())
      n += line.level == rt::LogLevel::Error;
    return n;
  }

  rt::LogRecorder log;
  vd::ScreensContent screens;
  vd::BattlePanels panels;
  int lastLevel = 30;  // the shipped campaign's
  // The constructor's own load already makes this 1, so tests compare it with a count taken
  // earlier.
  int battlesBuilt = 0;
};

// The store ends up with the higher of the two levels: 5 stored and level 3 won stays 5, while 5
// stored and level 6 won becomes 6.
TEST_F(DialogsTest, VictoryRaisesTheStoredProgressOnly) {
  const struct {
    int stored;  // -1: never stored
    int level;
    int expected;
  } cases[] = {{5, 3, 5}, {5, 6, 6}, {5, 5, 5}, {-1, 1, 1}, {29, 30, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " then level " << c.level);
    engine.LoadScene("PlayScene");
    Frames(1);
    // Deleting the key differs from storing 0: it tries a player who has no progress yet, whom the
    // log line below reports as 0.
    if (c.stored < 0)
      prefs.DeleteKey("levels_played");
    else
      prefs.SetInt("levels_played", c.stored);
    GameStats::Get().currentLevel = c.level;
    // Cleared just before the panel shows, so the line found below comes from this case.
    log.Clear();
    ui().ShowUI(UIType::Victory, true);
    EXPECT_EQ(prefs.GetInt("levels_played"), c.expected);
    std::string line = "Played levels are =  ";
    line += std::to_string(c.stored < 0 ? 0 : c.stored);
    line += " and CurrentLevel is = ";
    line += std::to_string(c.level);
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

// Victory's step still records the level, raising 2 to 4, and defeat's still logs its line.
TEST_F(DialogsTest, TheAdStepsKeepTheirOtherWork) {
  prefs.SetInt("levels_played", 2);
  GameStats::Get().currentLevel = 4;
  panels.victory->ShowAd();  // bound by the scene; the panel need not be showing
  EXPECT_EQ(prefs.GetInt("levels_played"), 4);
  panels.defeat->ShowAd();
  EXPECT_TRUE(log.Contains("failed"));
}

TEST_F(DialogsTest, LeavingTheBattleLoadsTheNextSceneWithTheClockRunning) {
  engine.AddScene("MainMenu", [](rt::Engine& e) { e.CreateObject("Menu"); });
  const struct {
    UIType panel;
    const char* control;
    int level;
    const char* scene;
    int levelAfter;
  } cases[] = {
      {UIType::Victory, "Victory/Restart", 3, "PlayScene", 3},
      {UIType::Victory, "Next", 3, "PlayScene", 4},
      {UIType::Victory, "Next", 29, "PlayScene", 30},
      {UIType::Defeat, "Defeat/Restart", 7, "PlayScene", 7},
      {UIType::Pause, "Pause/Restart", 7, "PlayScene", 7},
      {UIType::Victory, "Victory/Home", 7, "MainMenu", 7},
      {UIType::Defeat, "Defeat/Home", 7, "MainMenu", 7},
      {UIType::Pause, "Pause/Home", 7, "MainMenu", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    engine.LoadScene("PlayScene");
    Frames(1);
    GameStats::Get().currentLevel = c.level;
    // Counted after the load above, so the single extra battle expected below is the one the
    // control started.
    const int built = battlesBuilt;
    OpenPanel(c.panel);
    // Without a clock stopped by the panel, the check for 1 after the click would prove nothing.
    ASSERT_EQ(engine.timeScale(), 0.0f);
    Click(c.control);
    EXPECT_EQ(engine.timeScale(), 1.0f) << "the battle being left runs on behind the loader";
    RunFor(2.5);
    EXPECT_EQ(engine.activeSceneName(), c.scene);
    EXPECT_EQ(GameStats::Get().currentLevel, c.levelAfter);
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(engine.Find("SceneLoader"), nullptr);
    if (std::string(c.scene) == "PlayScene") {
      EXPECT_EQ(battlesBuilt, built + 1) << "a fresh battle";
      EXPECT_EQ(ui().ActiveScreenName(), "Play");
    }
  }
  // The log is not cleared between cases, so this covers all the ways out above.
  EXPECT_EQ(CountErrors(), 0);
}

TEST_F(DialogsTest, HomeWithoutTheMenuSaysSoOnceAndLeavesThePanelUsable) {
  for (UIType panel : {UIType::Victory, UIType::Defeat, UIType::Pause}) {
    SCOPED_TRACE(vd::UITypeName(panel));
    engine.LoadScene("PlayScene");
    Frames(1);
    log.Clear();
    OpenPanel(panel);
    UIManager* battle = &ui();
    const std::string home = std::string(vd::UITypeName(panel)) + "/Home";
    Click(home);
    // Much longer than the 2.5 seconds a successful change is given, so an error repeated by later
    // frames would show in the count.
    RunFor(10);
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_TRUE(log.Contains("scene \"MainMenu\" is not in the build"));
    EXPECT_EQ(engine.activeSceneName(), "PlayScene");
    EXPECT_EQ(&ui(), battle) << "the battle stays";
    EXPECT_EQ(engine.Find("SceneLoader"), nullptr) << "the loading screen is gone";
    EXPECT_EQ(ui().ActiveScreenName(), vd::UITypeName(panel));
    EXPECT_EQ(engine.timeScale(), 0.0f) << "back to the stopped clock of the panel";
    // The panel's other ways out still work.
    Click(panel == UIType::Pause ? "Resume" : std::string(vd::UITypeName(panel)) + "/Restart");
    RunFor(2.5);
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(ui().ActiveScreenName(), "Play");
  }
}

// After the last level the campaign's closing panel shows, and the victory panel offers no
// next level; its operation, were it reached, still plays the last level again. The last level
// is the content's: the shipped 30, or a shorter campaign's.
TEST_F(DialogsTest, TheLastLevelsVictoryClosesTheCampaign) {
  for (const int last : {30, 3}) {
    SCOPED_TRACE(last);
    lastLevel = last;
    // The level before the last is the contrast: there Next is offered and the closing panel stays
    // away.
    for (const int level : {last - 1, last}) {
      SCOPED_TRACE(level);
      engine.LoadScene("PlayScene");
      Frames(1);
      GameStats::Get().currentLevel = level;
      ui().ShowUI(UIType::Victory, true);
      RunFor(2.5);  // the campaign's panel comes once the level's stars have lit
      const bool won = level == last;
      EXPECT_EQ(engine.Find("CampaignWon") != nullptr, won);
      EXPECT_EQ(engine.Find("Next") != nullptr, !won);
      if (won) {
        Click("CampaignWon/Close");
        EXPECT_EQ(engine.Find("CampaignWon"), nullptr);
        EXPECT_NE(engine.Find("Victory/Home"), nullptr) << "the victory panel stays";
        EXPECT_EQ(engine.Find("Next"), nullptr);
      }
    }
    // The loop above ended on the last level, so Next has nothing to move on to: the level stays
    // at `last` and one more battle is built.
    const int built = battlesBuilt;
    panels.victory->Next();
    RunFor(2.5);
    EXPECT_EQ(GameStats::Get().currentLevel, last);
    EXPECT_EQ(battlesBuilt, built + 1);
  }
}

}  // namespace
