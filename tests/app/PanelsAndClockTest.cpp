// Panels over panels, controls while the clock is stopped, and what a battle counts over two
// battles in one run: the places where a rule holds for one level but not for the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Game.h"
#include "app/Report.h"
#include "battle/GameStats.h"
#include "frontend/Shortcuts.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"

namespace {

class StackedPanelsTest : public vdtest::GameTest {
 protected:
  void StartPastTheTutorial(vd::GameOptions options = {}) {
    options.seed = 5;
    game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    game->prefs().SetInt("tutorial", 4);
    game->prefs().SetInt("levels_played", 12);
  }
  // A key as the window hands it on: to the game, and to the shortcuts that press its control.
  void Key(rt::Key key) {
    rt::InputEvent down{rt::InputEvent::Kind::KeyDown}, up{rt::InputEvent::Kind::KeyUp};
    down.key = up.key = key;
    engine().Post(down);
    shortcuts.KeyDown(engine(), key, mouse);
    Frames(1);
    engine().Post(up);
    shortcuts.KeyUp(engine(), key, mouse);
    Frames(1);
  }
  bool Pressable(const std::string& name) {
    return engine().events().PressableControl(name) != nullptr;
  }
  void PressIfPressable(const std::string& name) {
    ASSERT_TRUE(Pressable(name)) << name << " does not take a press";
    engine().events().PressControl(name);
    Frames(2);
  }
  std::string Screen() { return std::string(vd::CurrentScreen(engine())); }
  nlohmann::ordered_json Report() { return vd::Report(*game, vd::Outcome(engine())); }

  fe::KeyboardShortcuts shortcuts;
  rt::Vec2 mouse{5, 5};
};

// Three panels open, closed one at a time from the top, by Escape and by each panel's own close
// control; the stopped clock stays stopped until the last one closes.
TEST_F(StackedPanelsTest, ThreeLevelsOpenCloseFromTheTopOneAtATime) {
  struct Level {
    std::string open;          // pressed to open this level
    std::string closeWith;     // the level's own close control
    std::string topmostShows;  // pressable while this level is the topmost
  };
  struct Stack {
    const char* what;
    bool battle;
    std::vector<Level> levels;
    std::string bottomShows;  // pressable once every level is closed
  };
  const std::vector<Stack> stacks = {
      {"battle: pause, settings, reset question",
       true,
       {{"ShowUI.5", "Resume", "Resume"},
        {"Pause/Settings", "Settings/Close", "Settings/Close"},
        {"Settings/Reset", "ResetConfirm/No", "ResetConfirm/No"}},
       "ShowUI.5"},
      {"main menu: settings, reset question",
       false,
       {{"Settings", "Settings/Close", "Settings/Close"},
        {"Settings/Reset", "ResetConfirm/No", "ResetConfirm/No"}},
       "Play"},
  };
  for (const bool byEscape : {true, false}) {
    for (const Stack& s : stacks) {
      SCOPED_TRACE(std::string(s.what) + (byEscape ? " (Escape)" : " (close controls)"));
      StartPastTheTutorial();
      if (s.battle)
        game->StartLevel(3);
      else
        engine().LoadScene("MainMenu");
      Frames(120);
      for (const Level& level : s.levels)
        PressIfPressable(level.open);
      for (size_t i = s.levels.size(); i-- > 0;) {
        const Level& top = s.levels[i];
        ASSERT_TRUE(Pressable(top.topmostShows)) << "level " << i + 1 << " is on top";
        for (size_t below = 0; below < i; ++below)
          EXPECT_FALSE(Pressable(s.levels[below].topmostShows))
              << "level " << below + 1 << " lies covered under level " << i + 1;
        if (s.battle) {
          EXPECT_EQ(engine().timeScale(), 0.0f) << "the clock stays stopped";
        }
        if (byEscape)
          Key(rt::Key::Escape);
        else
          PressIfPressable(top.closeWith);
        EXPECT_FALSE(Pressable(top.topmostShows)) << "level " << i + 1 << " closed";
      }
      EXPECT_TRUE(Pressable(s.bottomShows));
      if (s.battle) {
        EXPECT_EQ(Screen(), "Play");
        EXPECT_EQ(engine().timeScale(), 1.0f) << "closing the last panel runs the clock again";
      } else {
        Key(rt::Key::Escape);  // nothing below the main menu
        EXPECT_EQ(engine().activeSceneName(), "MainMenu");
        EXPECT_TRUE(Pressable("Play"));
      }
      EXPECT_EQ(game->prefs().GetInt("levels_played", 0), 12) << "no reset was made";
      game.reset();
    }
  }
}

// Every battle key pressed while the clock is stopped (paused, on the upgrade screen, over a
// second panel) buys nothing, calls no wave and does not start the clock: the panel covers the
// controls the keys would press.
TEST_F(StackedPanelsTest, KeysWhileTheClockIsStoppedNeitherBuyNorStartIt) {
  struct Stop {
    const char* what;
    std::vector<std::string> presses;
    bool broke = false;  // the purse emptied first
  };
  const std::vector<Stop> stops = {
      {"paused", {"ShowUI.5"}},
      {"upgrade screen", {"ShowUI.3"}},
      {"settings over the pause panel", {"ShowUI.5", "Pause/Settings"}},
      {"the Shop, opened by a purchase short of coins", {"SpawnArcher"}, true},
  };
  const rt::Key keys[] = {rt::Key::Num1, rt::Key::Num2, rt::Key::Num3, rt::Key::Num4, rt::Key::W,
                          rt::Key::N,    rt::Key::T,    rt::Key::D,    rt::Key::F,    rt::Key::M};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    StartPastTheTutorial();
    game->StartLevel(12);
    Frames(240);
    if (stop.broke) engine().RunState<vd::GameStats>().coins = 0;
    for (const std::string& press : stop.presses)
      PressIfPressable(press);
    ASSERT_EQ(engine().timeScale(), 0.0f);
    const auto before = Report();
    const double stoppedAt = engine().time().time;
    for (const rt::Key key : keys)
      Key(key);
    Frames(120);
    const auto after = Report();
    EXPECT_EQ(engine().timeScale(), 0.0f);
    EXPECT_EQ(engine().time().time, stoppedAt) << "no game time passed";
    for (const char* counter : {"coins", "soldiersBought", "workersBought", "wave", "kills"})
      EXPECT_EQ(after[counter], before[counter]) << counter;
    game.reset();
  }
}

// What the report counts for a battle starts over with the next battle in the same run.
TEST_F(StackedPanelsTest, PerBattleCountsStartOverWithTheSecondBattle) {
  StartPastTheTutorial();
  std::string error;
  auto bot = vd::MakeBot("basic", engine(), error);
  ASSERT_TRUE(bot) << error;
  auto playUntil = [&](const char* screen) {
    for (int frame = 0; frame < 600 * 60 && Screen() != screen; ++frame) {
      bot->BeforeFrame();
      engine().Step(1.0 / 60);
    }
    ASSERT_EQ(Screen(), screen);
  };
  auto enemiesOf = [&](int level) {
    int enemies = 0;
    for (const auto& wave : game->content().Level(level)->waves)
      for (const int n : wave.counts)
        enemies += n;
    return enemies;
  };
  game->StartLevel(1);
  Frames(2);
  playUntil("Victory");
  const auto first = Report();
  ASSERT_EQ(first["kills"], enemiesOf(1));
  ASSERT_GT(first["soldiersBought"].get<int>(), 0);

  PressIfPressable("Next");
  for (int frame = 0; frame < 600 && Screen() != "Play"; ++frame)
    Frames(1);
  ASSERT_EQ(Screen(), "Play");
  ASSERT_EQ(game->prefs().GetInt("levels_played", 0), 12);
  const auto fresh = Report();
  EXPECT_EQ(fresh["level"], 2);
  EXPECT_EQ(fresh["kills"], 0) << "the second battle has killed nothing yet";
  EXPECT_EQ(fresh["soldiersBought"], 0);
  EXPECT_EQ(fresh["workersBought"], 0);
  EXPECT_EQ(fresh["wave"], 1);
  EXPECT_EQ(fresh["enemiesToKill"], enemiesOf(2));

  playUntil("Victory");
  const auto second = Report();
  EXPECT_EQ(second["kills"], enemiesOf(2)) << "only the second battle's kills";
  const rt::SceneObject* summary = engine().Find("Summary");
  ASSERT_NE(summary, nullptr);
  const std::string& text = summary->GetComponent<rt::Text>()->text;
  const int earned = second["energy"].get<int>() - fresh["energy"].get<int>();
  EXPECT_EQ(
      text.substr(0, text.find("   Time:")),
      "Kills: " + std::to_string(enemiesOf(2)) + "   Energy earned: " + std::to_string(earned))
      << "the second victory panel sums up the second battle alone";
}

// A purchase the player cannot afford opens the Shop over the panel it was made from. Closing
// the Shop, by Escape or by its close, goes back to the battle with the clock running; the
// panel beneath is then either gone or still open on top, and Escape closes it next: nothing
// is left covered, and the clock never runs under a panel that stops it.
TEST_F(StackedPanelsTest, TheShopOverAPanelClosesBackToTheBattle) {
  const struct {
    const char* what;
    std::vector<std::string> presses;
    std::string beneath;  // the panel's close control, while it is open
  } cases[] = {
      {"upgrade screen", {"ShowUI.3", "Upgrade"}, "Upgrade/Close"},
      {"worker panel", {"ShowWorkerPanel", "UpgrdWalkSpeed"}, "WorkerPanel/Close"},
      {"dragon panel", {"ShwDrgnUnlkPnl", "UnlockDragon"}, "DrgnUnlkPnl/Close"},
  };
  for (const bool byEscape : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (byEscape ? " (Escape)" : " (Shop/Close)"));
      StartPastTheTutorial();
      game->prefs().SetInt("energy", 0);
      game->StartLevel(12);
      Frames(2);
      vd::GameStats& stats = engine().RunState<vd::GameStats>();
      stats.coins = 0;  // short of everything
      for (const std::string& press : c.presses)
        PressIfPressable(press);
      ASSERT_EQ(Screen(), "Shop");
      EXPECT_EQ(engine().timeScale(), 0.0f);
      EXPECT_FALSE(Pressable(c.beneath)) << "covered by the Shop";
      const auto before = Report();
      if (byEscape)
        Key(rt::Key::Escape);
      else
        PressIfPressable("Shop/Close");
      EXPECT_EQ(Screen(), "Play");
      EXPECT_FALSE(Pressable("Shop/Close"));
      if (Pressable(c.beneath)) {
        Key(rt::Key::Escape);
        EXPECT_FALSE(Pressable(c.beneath)) << "Escape closes the panel left open";
        EXPECT_EQ(Screen(), "Play");
      }
      EXPECT_EQ(engine().timeScale(), 1.0f);
      EXPECT_TRUE(Pressable("ShowUI.5")) << "the battle's controls are back";
      const auto after = Report();
      for (const char* counter : {"energy", "soldiersBought", "workersBought"})
        EXPECT_EQ(after[counter], before[counter]) << counter << ": nothing was bought";
      game.reset();
    }
  }
}

// What a battle sets for itself (the pace chosen with the speed control, the prices that rise
// with every purchase) starts over with the next battle of the run, by Restart or by Next.
TEST_F(StackedPanelsTest, ThePaceAndThePricesOfABattleStartOverWithTheNext) {
  const auto shown = [this](const std::string& control) {
    std::vector<rt::Text*> texts;
    engine().Find(control)->GetComponentsInChildren(texts);
    for (rt::Text* t : texts)
      if (const size_t digit = t->text.find_first_of("0123456789"); digit != std::string::npos)
        return std::stoi(t->text.substr(digit));
    return -1;
  };
  const auto pace = [this] {
    return engine().Find("CycleSpeed")->FindChild("Caption")->GetComponent<rt::Text>()->text;
  };
  for (const std::string how : {"Pause/Restart", "Next"}) {
    SCOPED_TRACE(how);
    StartPastTheTutorial();
    game->StartLevel(12);
    Frames(2);
    engine().RunState<vd::GameStats>().coins = 100000;
    const int archer = shown("SpawnArcher"), rifleman = shown("SpawnRifleman");
    ASSERT_GT(archer, 0);
    PressIfPressable("SpawnArcher");
    PressIfPressable("SpawnRifleman");
    PressIfPressable("SpawnRifleman");
    ASSERT_EQ(shown("SpawnArcher"), archer + 5);
    ASSERT_EQ(shown("SpawnRifleman"), rifleman + 10);
    PressIfPressable("CycleSpeed");
    PressIfPressable("CycleSpeed");
    ASSERT_EQ(pace(), "Speed 3x");
    ASSERT_EQ(engine().timeScale(), 3.0f);
    if (how == "Next") {
      vd::UIManager::defaultManager()->ShowUI(static_cast<int>(vd::UIType::Victory));
    } else {
      PressIfPressable("ShowUI.5");
    }
    Frames(2);
    PressIfPressable(how);
    Frames(180);  // the loading screen's two seconds
    ASSERT_EQ(Screen(), "Play");
    EXPECT_EQ(Report()["level"], how == "Next" ? 13 : 12);
    EXPECT_EQ(pace(), "Speed 1x");
    EXPECT_EQ(engine().timeScale(), 1.0f);
    EXPECT_EQ(shown("SpawnArcher"), archer) << "the price starts over";
    EXPECT_EQ(shown("SpawnRifleman"), rifleman);
    game.reset();
  }
}

}  // namespace
