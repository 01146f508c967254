// The first battle's guided overlay: its steps, the gates they put on the buttons, the waves held
// back until it is over, and how a later battle treats a tutorial left half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Headless.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/Worker.h"
#include "config/Content.h"
#include "config/TutorialContent.h"
#include "frontend/SceneDrawer.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "scenes/BattleExtras.h"
#include "scenes/BattlePanels.h"
#include "scenes/UiParts.h"
#include "screens/Tutorial.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

using vd::GameStats;
using vd::Tutorial;

// A whole game on a fresh data folder, as a new player starts it.
class TutorialBattleTest : public ::testing::Test {
 protected:
  TutorialBattleTest() {
    vd::GameOptions options;
    options.seed = 11;
    game = vdtest::StartGame(dir.path(), options);
  }
  ~TutorialBattleTest() override { game.reset(); }
  rt::Engine& engine() { return game->engine(); }
  rt::PrefStore& prefs() { return game->prefs(); }

  void StartBattle() {
    // Loading the level again replaces the running battle, so pointers into the old scene must be
    // fetched anew. The empty script then runs at most six frames.
    game->StartLevel(1);
    Play("", 0.1);
  }
  // Plays the script through the event system, then on until `until` shows; at most `seconds`.
  void Play(const std::string& script, double seconds, const std::string& until = "") {
    auto parsed = vd::ParseScript(script, "test script");
    // A failed assertion leaves this helper alone and the calling test goes on. The same holds for
    // the one in PlayTo.
    ASSERT_TRUE(parsed.script) << parsed.error;
    vd::ScriptPlayer player(engine(), *parsed.script, 60);
    for (int frame = 0; frame < seconds * 60; ++frame) {
      player.BeforeFrame();
      engine().Step(1.0 / 60);
      // Without `until` this returns as soon as the script is done; with it, the named screen must
      // show as well. Running out of time returns silently, so callers check the state they
      // expect.
      if (player.finished() && (until.empty() || vd::CurrentScreen(engine()) == until)) return;
    }
  }

  // The fallback of -1 tells a step that was never stored from a stored step 0.
  int Step() { return prefs().GetInt("tutorial", -1); }
  std::string Shown() {
    const rt::SceneObject* label = engine().Find("TutorialText");
    return label ? label->GetComponent<rt::Text>()->text : "";
  }
  // The at() call throws past the last text, so callers must not ask for the finished step.
  const std::string& TextOf(int step) { return game->content().tutorial.steps.at(step).text; }
  rt::Vec2 Arrow() {
    const rt::SceneObject* arrow = engine().Find("TutorialArrow");
    return arrow ? arrow->GetComponent<rt::RectTransform>()->anchoredPosition : rt::Vec2{};
  }
  size_t Workers() { return engine().FindObjectsOfType<vd::Worker>().size(); }
  size_t Soldiers() { return engine().FindObjectsOfType<vd::Soldier>().size(); }
  bool DialogShown() { return engine().Find("TutorialDialog") != nullptr; }
  // What a fresh look at the store file finds: the values flushed so far.
  int DurableStep() {
    const rt::PrefStore durable(prefs().file());
    return durable.GetInt("tutorial", -1);
  }
  // Takes the first battle to `step` the way a new player does.
  void PlayTo(int step) {
    // Entry i is the press that completes step i, so PlayTo(2) sends SpawnLabor and then
    // SpawnSpearman. The presses start from the first one each time, so the battle must stand at
    // step 0, and `step` must lie between 0 and 4.
    const char* presses[] = {"click SpawnLabor", "click SpawnSpearman", "click ShowUI.3",
                             "click StepForward"};
    std::string script;
    for (int i = 0; i < step; ++i)
      script += std::string(presses[i]) + "\n";
    Play(script, 2);
    ASSERT_EQ(Step(), step);
  }

  // The recorder and the folder are declared before the game because the constructor needs both in
  // place when it starts the game.
  rt::LogRecorder log;
  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

TEST_F(TutorialBattleTest, EachStepLetsOnlyItsOwnPressThrough) {
  StartBattle();
  ASSERT_EQ(Step(), 0) << "a first battle shows step 0 at once and stores it";
  EXPECT_EQ(Shown(), TextOf(0));
  EXPECT_TRUE(log.Contains("Index = 0 and position is = (-840, 310)"));
  // The rows are successive presses in one battle, so their order matters and the counts add up.
  // SpawnArcher at step 0 does nothing, SpawnLabor then gives one worker and step 1, and a second
  // SpawnLabor is held back. Step 1 accepts a rifleman here and a spearman in PlayTo. The pause
  // screen opens and closes mid-tutorial without changing the step, and ShowUI.3 at step 2 brings
  // up the dialog while the screen stays on Play.
  const struct {
    const char* press;
    int step;
    size_t workers, soldiers;
    const char* screen;
    bool dialog;
  } cases[] = {
      {"SpawnArcher", 0, 0, 0, "Play", false},   {"SpawnLabor", 1, 1, 0, "Play", false},
      {"SpawnLabor", 1, 1, 0, "Play", false},    {"ShowUI.5", 1, 1, 0, "Pause", false},
      {"Resume", 1, 1, 0, "Play", false},        {"SpawnRifleman", 2, 1, 1, "Play", false},
      {"SpawnArcher", 2, 1, 1, "Play", false},   {"SpawnLabor", 2, 1, 1, "Play", false},
      {"ShowUI.3", 3, 1, 1, "Play", true},       {"SpawnSwordman", 3, 1, 1, "Play", true},
      {"SpawnLabor", 3, 1, 1, "Play", true},     {"StepForward", 4, 1, 1, "Play", false},
      {"SpawnSwordman", 4, 1, 2, "Play", false}, {"SpawnLabor", 4, 2, 2, "Play", false},
  };
  for (const auto& c : cases) {
    Play(std::string("click ") + c.press + "\n", 0.5);
    EXPECT_EQ(Step(), c.step) << c.press;
    EXPECT_EQ(Workers(), c.workers) << c.press;
    EXPECT_EQ(Soldiers(), c.soldiers) << c.press;
    EXPECT_EQ(vd::CurrentScreen(engine()), c.screen) << c.press;
    EXPECT_EQ(DialogShown(), c.dialog) << c.press;
    // The shipped content has texts for steps 0 to 3, so at the finished step there is no text or
    // arrow to look up.
    if (c.step < Tutorial::kFinished) {
      EXPECT_EQ(Shown(), TextOf(c.step)) << c.press;
      EXPECT_EQ(Arrow(), game->content().tutorial.steps.at(c.step).arrow) << c.press;
    }
  }
  EXPECT_EQ(Tutorial::InScene(engine()), nullptr) << "the overlay is gone after the last step";
}

TEST_F(TutorialBattleTest, AStepThatPassesTheGateAdvancesEvenWhenCoinsAreShort) {
  StartBattle();
  GameStats::Get().coins = 0;
  Play("click SpawnLabor\n", 0.5);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Workers(), 0u);
  EXPECT_EQ(vd::CurrentScreen(engine()), "Shop");
}

TEST_F(TutorialBattleTest, TheUpgradeButtonOpensTheScreenAgainOnceItsStepIsPast) {
  StartBattle();
  PlayTo(3);
  EXPECT_EQ(vd::CurrentScreen(engine()), "Play") << "step 2's press opened nothing";
  // The same button has two effects. At step 2 it moved the tutorial on and opened nothing; at
  // step 3 it opens the upgrade screen and leaves the step as it was.
  Play("click ShowUI.3\n", 0.5);
  EXPECT_EQ(vd::CurrentScreen(engine()), "Upgrade");
  EXPECT_EQ(Step(), 3);
}

TEST_F(TutorialBattleTest, StepFourIsFlushedAndTheEarlierStepsWaitForTheNextFlush) {
  StartBattle();
  PlayTo(3);
  // The running game already reads step 3, as PlayTo checked, while the file still holds 2. A game
  // cut off here would come back with the older step.
  EXPECT_EQ(DurableStep(), 2) << "stored with the soldier's purchase, not by step 3";
  Play("click StepForward\n", 0.5);
  EXPECT_EQ(DurableStep(), 4);
}

TEST_F(TutorialBattleTest, WavesStandStillUntilTheTutorialIsOver) {
  StartBattle();
  const vd::EnemySpawner* spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  ASSERT_NE(spawner, nullptr);
  const float countdown = spawner->NextWaveTime;
  for (int step = 1; step <= 3; ++step) {
    PlayTo(step);
    Play("wait 20\n", 21);
    EXPECT_TRUE(vd::EnemySpawner::enemies().empty()) << "step " << step;
    EXPECT_EQ(spawner->NextWaveTime, countdown) << "step " << step;
    StartBattle();  // the next loop plays to the next step from the start again
    spawner = engine().FindObjectOfType<vd::EnemySpawner>();
  }
  PlayTo(4);
  Play("wait 5\n", 6);
  EXPECT_FALSE(vd::EnemySpawner::enemies().empty());
  EXPECT_LT(spawner->NextWaveTime, countdown);
}

// The step's text and its arrow stand aside while a window is open over them (the workers'
// panel, the pause panel, the dragon's offer of a first battle started on level 11 with the pause
// panel over it, the Shop a short purse opens) and come back when it closes; the tutorial's own
// closing dialog is no such window. The steps and what they wait for are as before.
TEST_F(TutorialBattleTest, TheStepStandsAsideWhileAWindowIsOpenOverIt) {
  // What of the step is in the picture: its text, its arrow.
  auto drawn = [&] {
    fe::SceneDrawer drawer;
    fe::DrawList list;
    drawer.Build(engine(), list);
    auto of = [&](const char* name) {
      const rt::SceneObject* o = engine().FindIncludingInactive(name);
      return o && std::any_of(list.commands.begin(), list.commands.end(),
                              [&](const fe::Command& c) { return c.source == o; });
    };
    return std::pair{of("TutorialText"), of("TutorialArrow")};
  };
  const std::pair<bool, bool> shown{true, true}, aside{false, false};
  const struct {
    int level;
    std::vector<std::string> open, close;
  } cases[] = {
      {1, {"ShowWorkerPanel"}, {"WorkerPanel/Close"}},
      {1, {"ShowUI.5"}, {"Resume"}},
      {11, {"ShwDrgnUnlkPnl"}, {"DrgnUnlkPnl/Close"}},
      {11, {"ShwDrgnUnlkPnl", "ShowUI.5"}, {"Resume", "DrgnUnlkPnl/Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open.back() + " on level " + std::to_string(c.level));
    prefs().SetInt("tutorial", 0);
    game->StartLevel(c.level);
    Play("wait 0.2\n", 0.3);
    ASSERT_EQ(Step(), 0);
    EXPECT_EQ(drawn(), shown);
    for (const std::string& control : c.open) {
      Play("click " + control + "\n", 0.5);
      EXPECT_EQ(drawn(), aside) << control;
    }
    EXPECT_EQ(Step(), 0) << "the step stays";
    EXPECT_EQ(Shown(), TextOf(0)) << "and its text";
    for (size_t i = 0; i < c.close.size(); ++i) {
      Play("click " + c.close[i] + "\n", 0.5);
      EXPECT_EQ(drawn(), i + 1 == c.close.size() ? shown : aside) << c.close[i];
    }
    // Its press still moves it on.
    Play("click SpawnLabor\n", 0.5);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Workers(), 1u);
    EXPECT_EQ(drawn(), shown);
  }

  // The Shop a short purse opens, the step moved on behind it.
  prefs().SetInt("tutorial", 0);
  StartBattle();
  GameStats::Get().coins = 0;
  Play("click SpawnLabor\n", 0.5);
  ASSERT_EQ(vd::CurrentScreen(engine()), "Shop");
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(drawn(), aside);
  Play("click Shop/Close\n", 0.5);
  EXPECT_EQ(drawn(), shown);
  EXPECT_EQ(Shown(), TextOf(1));

  // The tutorial's own dialog: the step and its arrow (pointing at the dialog's Start) show on it.
  StartBattle();
  PlayTo(3);
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(drawn(), shown);
}

TEST_F(TutorialBattleTest, ALaterBattleRestartsAnUnfinishedTutorialAndDropsAFinishedOne) {
  // Leaving at step 1, 2 or 3 brings the overlay back at step 0. Leaving at 4 keeps the stored 4
  // and builds no overlay, so `shown` is not used in that row.
  const struct {
    int left;  // the step the previous battle was left at
    int shown;
    bool overlay;
  } cases[] = {{1, 0, true}, {2, 0, true}, {3, 0, true}, {4, -1, false}};
  for (const auto& c : cases) {
    // Puts the stored step back to the beginning, whatever the previous row left, because PlayTo
    // sends its presses from the first one.
    prefs().SetInt("tutorial", 0);
    StartBattle();
    PlayTo(c.left);
    StartBattle();
    EXPECT_EQ(Tutorial::InScene(engine()) != nullptr, c.overlay) << c.left;
    EXPECT_EQ(Step(), c.overlay ? c.shown : c.left) << c.left;
    if (c.overlay) {
      EXPECT_EQ(Shown(), TextOf(0)) << c.left;
    }
    // The row left at step 3 ends its battle with the dialog open, and the new battle must not
    // inherit it.
    EXPECT_FALSE(DialogShown()) << c.left;
  }
  // Past the tutorial every purchase works from the first frame.
  Play("click SpawnArcher\nclick SpawnLabor\n", 0.5);
  // These presses run in the battle of the last row, the one with the finished tutorial, so that
  // row has to stay last.
  EXPECT_EQ(Soldiers(), 1u);
  EXPECT_EQ(Workers(), 1u);
}

TEST_F(TutorialBattleTest, ANewPlayerWinsTheFirstBattleByFollowingIt) {
  StartBattle();
  const int enemies = GameStats::Get().enemiesToKill;
  Play("wait 1\nclick SpawnLabor\nwait 5\nclick SpawnSpearman\nwait 5\nclick ShowUI.3\nwait 5\n",
       17);
  ASSERT_EQ(Step(), 3);
  EXPECT_TRUE(vd::EnemySpawner::enemies().empty());
  EXPECT_EQ(GameStats::Get().enemiesToKill, enemies);
  Play(R"(click StepForward
          click ShowUI.3
          wait 1
          click Upgrade/Close
          click SpawnLabor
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
  EXPECT_EQ(vd::CurrentScreen(engine()), "Victory");
  EXPECT_EQ(Step(), Tutorial::kFinished);
  EXPECT_EQ(prefs().GetInt("levels_played"), 1);
  for (int step = 0; step < 4; ++step)
    EXPECT_TRUE(log.Contains("Index = " + std::to_string(step) + " and position is = ")) << step;
}

// Each step's arrow points at the control its text asks for, on every screen's shape and with a
// touch screen's larger controls: it keeps to the control, not to the place the step was laid
// out for on the reference screen (on a phone the buy buttons stand further left of the
// screen's middle than there, and a centred arrow pointed at the Archer while asking for a
// worker).
TEST(TutorialArrowTest, EachStepsArrowPointsAtItsControlOnEveryScreen) {
  const struct {
    int width, height;
    float leastControl;  // screen pixels a control is grown to on a touch screen; 0: a mouse
  } screens[] = {{1920, 1080, 0}, {1280, 720, 0}, {800, 480, 0},
                 {844, 390, 0},   {844, 390, 60}, {390, 844, 60}};
  const char* presses[] = {"SpawnLabor", "SpawnSpearman", "ShowUI.3", "StepForward"};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " touch " +
                 std::to_string(screen.leastControl));
    vdtest::TempDir dir;
    vd::GameOptions options;
    options.screenWidth = screen.width;
    options.screenHeight = screen.height;
    auto game = vdtest::StartGame(dir.path(), options);
    ASSERT_TRUE(game);
    rt::Engine& engine = game->engine();
    engine.minControlSize = screen.leastControl;
    game->StartLevel(1);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    const auto& steps = game->content().tutorial.steps;
    for (size_t step = 0; step < 4; ++step) {
      SCOPED_TRACE(step);
      const rt::SceneObject* arrow = engine.Find("TutorialArrow");
      const rt::SceneObject* target = engine.Find(steps[step].target);
      ASSERT_NE(arrow, nullptr);
      ASSERT_NE(target, nullptr) << steps[step].target;
      // Where the arrow's tip is and the point of the control it points at, the edge it faces.
      const rt::Rect a = arrow->GetComponent<rt::RectTransform>()->CanvasRect();
      const rt::Rect t = target->GetComponent<rt::RectTransform>()->CanvasRect();
      const std::string& points = steps[step].points;
      const float ax = points == "left" ? 1.0f : points == "right" ? 0.0f : 0.5f;
      const float ay = points == "up" ? 1.0f : points == "down" ? 0.0f : 0.5f;
      const float dx = (a.x + a.width * (1 - ax)) - (t.x + t.width * ax);
      const float dy = (a.y + a.height * (1 - ay)) - (t.y + t.height * ay);
      EXPECT_LT(std::hypot(dx, dy), 30)
          << "the arrow's tip is (" << dx << ", " << dy << ") from " << steps[step].target;
      ASSERT_TRUE(vdtest::PressControl(engine, presses[step])) << presses[step];
      engine.Step(1.0 / 60);
      engine.Step(1.0 / 60);
    }
  }
}

// The arrow keeps to the edge of its control that it faces: where a touch screen grows a small
// control about its middle, that edge moves out, and the arrow with it.
class TutorialArrowAloneTest : public vdtest::EngineTest {
 protected:
  // How far the arrow moves when the control it points at from `points` grows from 40 to 200.
  rt::Vec2 ShiftWhenTheControlGrows(const std::string& points) {
    engine.minControlSize = 0;
    engine.AddScene("Arrow." + points, [points](rt::Engine& e) {
      auto& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<rt::Canvas>();
      vd::BattlePanels panels;
      panels.canvas = &canvas;
      panels.PlayUI = &e.CreateObject("PlayUI", &canvas);
      panels.PlayUI->AddComponent<rt::RectTransform>().Stretch();
      vd::UiControl(e, *panels.PlayUI, "Small", "", {0.5f, 0.5f}, {0, 0}, {40, 40});
      vd::TutorialContent content;
      for (int i = 0; i < 4; ++i) {
        vd::TutorialStep step{"Press it", {100, 0}};
        step.points = points;
        step.target = "Small";
        content.steps.push_back(step);
      }
      vd::BuildTutorial(e, content, panels);
    });
    engine.LoadScene("Arrow." + points);
    Frames(2);
    const rt::SceneObject* arrow = engine.Find("TutorialArrow");
    if (!arrow) return {};
    const rt::Vec2 before = arrow->GetComponent<rt::RectTransform>()->anchoredPosition;
    engine.minControlSize = 200;  // the reference screen: one pixel a canvas unit
    Frames(1);
    const rt::Vec2 after = arrow->GetComponent<rt::RectTransform>()->anchoredPosition;
    return {after.x - before.x, after.y - before.y};
  }
};

TEST_F(TutorialArrowAloneTest, TheArrowMovesWithTheEdgeItFaces) {
  const struct {
    const char* points;
    rt::Vec2 shift;  // y down
  } cases[] = {{"down", {0, -80}}, {"up", {0, 80}}, {"left", {80, 0}}, {"right", {-80, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const rt::Vec2 shift = ShiftWhenTheControlGrows(c.points);
    EXPECT_FLOAT_EQ(shift.x, c.shift.x);
    EXPECT_FLOAT_EQ(shift.y, c.shift.y);
  }
}

// The overlay alone over the battle's panels, for what the shipped content does not switch on.
class TutorialOverlayTest : public vdtest::EngineTest {
 protected:
  Tutorial& Build(vd::TutorialContent tutorial) {
    // The content is captured by value because the engine keeps this builder after Build has
    // returned and its parameter is gone.
    engine.AddScene("PlayScene", [this, tutorial](rt::Engine& e) {
      vd::BattlePanels panels = vd::BuildBattlePanels(e, content.screens);
      vd::BuildTutorial(e, tutorial, panels);
    });
    engine.LoadScene("PlayScene");
    Frames(1);
    return *Tutorial::InScene(engine);
  }
  vd::Content content = vd::LoadContent(vd::DefaultContentDir()).content.value();
  rt::LogRecorder log;
};

TEST_F(TutorialOverlayTest, ForceShowClearsTheWholeStoreAndStartsOver) {
  for (const char* key : {"coins", "energy", "levels_played", "Archer_damageLevel", "Removeadsss",
                          "DragonP", "tutorial"})
    prefs.SetInt(key, 7);
  vd::TutorialContent tutorial = content.tutorial;
  tutorial.forceShow = true;
  Build(tutorial);
  // Seven keys went in and one entry is left, so the forced start wipes coins and progress too and
  // then stores step 0.
  EXPECT_EQ(prefs.All().size(), 1u);
  EXPECT_EQ(prefs.GetInt("tutorial", -1), 0);
}

TEST_F(TutorialOverlayTest, MoreTextsThanFourGoOnPastTheEndOfTheTutorial) {
  vd::TutorialContent tutorial = content.tutorial;
  tutorial.steps.push_back({"A fifth word", {5, 6}});
  Tutorial& overlay = Build(tutorial);
  // Calls the overlay directly, with no button or gate in between. Four calls move it from index 0
  // to 4, which is the finished step for the shipped content, yet the overlay stays because a
  // fifth text exists.
  for (int i = 0; i < 4; ++i)
    overlay.StepForward();
  Frames(1);
  // The same address shows that the overlay carried on and was not rebuilt.
  ASSERT_EQ(Tutorial::InScene(engine), &overlay);
  EXPECT_EQ(overlay.textLabel->text, "A fifth word");
  EXPECT_TRUE(log.Contains("Index = 4 and position is = (5, 6)"));
  overlay.StepForward();
  Frames(1);
  EXPECT_EQ(Tutorial::InScene(engine), nullptr);
  // The fifth call runs past the last text, so the overlay goes and the stored step is 5, not the
  // usual 4.
  EXPECT_EQ(prefs.GetInt("tutorial"), 5);
}

TEST(TutorialContentTest, BadContentNamesTheFileThePlaceAndTheProblem) {
  const std::string step = R"({"text": "t", "arrow": {"x": 1, "y": 2}})";
  const std::string four = step + "," + step + "," + step + "," + step;
  const std::string dialog = R"("dialog": {"text": "d", "caption": "c"})";
  // The first row is the valid base, which also shows that `points` and the `text` block may be
  // left out. The others each break one thing: three steps where four are needed, a missing y, an
  // unknown key, a bad direction, a missing dialog, a cut-off document.
  const struct {
    std::string json;
    std::string error;  // "" for content that loads
  } cases[] = {
      {"{\"steps\": [" + four + "], " + dialog + "}", ""},
      {"{\"steps\": [" + step + "," + step + "," + step + "], " + dialog + "}",
       "t.json: steps: expected at least 4 entries"},
      {R"({"steps": [{"text": "t", "arrow": {"x": 1}},)" + step + "," + step + "," + step + "], " +
           dialog + "}",
       "t.json: steps[0].arrow.y: "},
      {"{\"steps\": [" + four + "], " + dialog + ", \"currentIndx\": 0}", "t.json: currentIndx: "},
      {R"({"steps": [{"text": "t", "arrow": {"x": 1, "y": 2, "points": "sideways"}},)" + step +
           "," + step + "," + step + "], " + dialog + "}",
       "t.json: steps[0].arrow.points: expected \"down\", \"up\", \"left\" or \"right\""},
      {"{\"steps\": [" + four + "], " + dialog + ", \"text\": {\"width\": 2}}",
       "t.json: text.width: "},
      {"{\"steps\": [" + four + "]}", "t.json: dialog: "},
      {"{\"steps\": [" + four + "], ", "t.json: not JSON"},
  };
  for (const auto& c : cases) {
    vd::TutorialContent out;
    const std::string error = vd::ParseTutorialContent(c.json, "t.json", out);
    // Errors are compared by their beginning, so rows ending in a colon leave the rest of the
    // wording open. An empty prefix would match any error, so content that should load needs the
    // full comparison.
    if (c.error.empty())
      EXPECT_EQ(error, "") << c.json;
    else
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
