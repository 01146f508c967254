// Escape, panel by panel: it closes what its close control closes, goes back where the screen
// has a way back, and does nothing elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/AdSdk.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

class BackKeyTest : public vdtest::GameTest {
 protected:
  BackKeyTest() {
    game = vdtest::StartGame(dir.path());
    game->prefs().SetInt("tutorial", 4);  // past the first battle's tutorial
    game->prefs().SetInt("levels_played", 12);
  }
  bool Shows(const std::string& name) { return engine().Find(name) != nullptr; }
  std::string Screen() {
    const vd::UIManager* ui = vd::UIManager::defaultManager().get();
    return std::string(ui ? ui->ActiveScreenName() : "");
  }
};

// One row of the table. For "pause panel: resume", level 3 starts, ShowUI.5 is pressed and Resume
// shows; after Escape, ShowUI.5 shows again, Resume is gone and the screen is Play.
struct Case {
  const char* what;
  const char* scene;                 // MainMenu, LevelSelection or a battle's level
  int level;                         // the battle's, when scene is PlayScene
  std::vector<std::string> presses;  // what opens the panel
  const char* shownBefore;           // shows before Escape...
  const char* shownAfter;            // ...and this after it ("" for none asked)
  const char* screenAfter;           // the battle's screen after it ("" outside)
  const char* sceneAfter;            // the scene after it (loading screens waited out)
};

TEST_F(BackKeyTest, EscapeClosesTheTopmostPanelOrGoesBack) {
  const std::vector<Case> cases = {
      {"main menu: nothing", "MainMenu", 0, {}, "Play", "Play", "", "MainMenu"},
      {"rating panel", "MainMenu", 0, {"RateUs"}, "RatePanel", "Play", "", "MainMenu"},
      {"share panel", "MainMenu", 0, {"Share"}, "SharePanel", "Play", "", "MainMenu"},
      {"more apps", "MainMenu", 0, {"MoreApps"}, "MorePanel", "Play", "", "MainMenu"},
      {"level selection: back", "LevelSelection", 0, {}, "OnClick.1", "Play", "", "MainMenu"},
      {"running battle: pause", "PlayScene", 3, {}, "ShowUI.5", "Resume", "Pause", "PlayScene"},
      {"pause panel: resume",
       "PlayScene",
       3,
       {"ShowUI.5"},
       "Resume",
       "ShowUI.5",
       "Play",
       "PlayScene"},
      {"upgrade screen",
       "PlayScene",
       3,
       {"ShowUI.3"},
       "Upgrade/Close",
       "ShowUI.5",
       "Play",
       "PlayScene"},
      {"worker panel",
       "PlayScene",
       3,
       {"ShowWorkerPanel"},
       "WorkerPanel",
       "ShowUI.5",
       "Play",
       "PlayScene"},
      {"dragon panel",
       "PlayScene",
       12,
       {"ShwDrgnUnlkPnl"},
       "DrgnUnlkPnl",
       "ShowUI.5",
       "Play",
       "PlayScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.scene) == "PlayScene")
      game->StartLevel(c.level);
    else
      engine().LoadScene(c.scene);
    Frames(3);
    for (const std::string& press : c.presses)
      Press(press);
    ASSERT_TRUE(Shows(c.shownBefore));
    Escape();
    Frames(180);  // a change of scene shows the loading screen for two seconds
    EXPECT_EQ(engine().activeSceneName(), c.sceneAfter);
    if (*c.shownAfter) {
      EXPECT_TRUE(Shows(c.shownAfter));
    }
    if (!c.presses.empty()) {
      EXPECT_FALSE(Shows(c.shownBefore)) << "the panel closed";
    }
    if (*c.screenAfter) {
      EXPECT_EQ(Screen(), c.screenAfter);
    }
  }
}

TEST_F(BackKeyTest, TheShopClosesToTheBattle) {
  game->StartLevel(3);
  Frames(3);
  vd::UIManager::defaultManager()->ShowUI(static_cast<int>(vd::UIType::Shop));
  Frames(1);
  ASSERT_EQ(Screen(), "Shop");
  Escape();
  EXPECT_EQ(Screen(), "Play");
  EXPECT_EQ(engine().timeScale(), 1.0f);
}

TEST_F(BackKeyTest, AnAdIgnoresEscapeUntilItOffersItsClose) {
  game->StartLevel(3);
  Frames(3);
  rt::AdNetworkOptions options;
  // The close is offered after one second: the first Escape comes a few frames in and has to be
  // ignored, the second comes 90 frames later and has to work.
  options.closeAfterSeconds = 1;
  rt::AdNetwork network(engine(), options);
  bool closed = false;
  rt::AdShow show;
  show.closed = [&closed](bool) { closed = true; };
  ASSERT_TRUE(network.Show(show));
  Frames(2);
  ASSERT_TRUE(Shows("Ad"));
  Escape();
  EXPECT_TRUE(Shows("Ad")) << "no close offered yet";
  EXPECT_EQ(Screen(), "Play") << "nothing beneath the ad takes the key either";
  Frames(90);
  ASSERT_TRUE(Shows("Ad/Close"));
  Escape();
  Frames(2);
  EXPECT_FALSE(Shows("Ad"));
  EXPECT_TRUE(closed);
  // One press closes one thing: had the same Escape also reached the battle, the screen would be
  // Pause.
  EXPECT_EQ(Screen(), "Play");
}

}  // namespace
