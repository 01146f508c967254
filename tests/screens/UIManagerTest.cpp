// The battle's screen switcher: which panel shows, what stays under it, and the game clock.
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "battle/GameStats.h"
#include "config/Content.h"
#include "config/JsonReader.h"
#include "config/ScreensContent.h"
#include "scenes/BattlePanels.h"
#include "scenes/LoaderTemplate.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using vd::UIManager;
using vd::UIType;

// A failed load is recorded with EXPECT_TRUE, since ASSERT_TRUE can't be used in a function that
// returns a value. The caller then gets default content and carries on, so one bad file can show
// up as several later failures.
vd::ScreensContent ShippedScreens() {
  auto loaded = vd::LoadScreensContent(vd::DefaultContentDir());
  EXPECT_TRUE(loaded.content) << loaded.error;
  return loaded.content ? *loaded.content : vd::ScreensContent{};
}

// A battle scene holding the screens, with a worker panel on the HUD.
class UIManagerTest : public vdtest::EngineTest {
 public:  // the table's steps reach these
  // The scene is only registered here. Its builder runs when PlayScene is loaded and refills
  // `panels` each time, so `ui()` follows the current battle and must not be used before the first
  // StartBattle.
  UIManagerTest() {
    engine.AddScene("PlayScene", [this](rt::Engine& e) {
      panels = vd::BuildBattlePanels(e, screens);
      auto& worker = e.CreateObject("WorkerPanel", panels.PlayUI);
      // The switcher hides this object by itself, apart from its parent: opening the upgrade
      // screen leaves PlayUI on but turns WorkerPanel off.
      panels.manager->wrkrUI = worker;
    });
    vd::RegisterLoaderTemplate(engine, screens);
  }
  // The tutorial step is stored before the load so that the new battle finds it in place. The
  // default of 4 lets the upgrade button work, while 2 makes the switcher refuse it.
  void StartBattle(int tutorial = 4) {
    prefs.SetInt("tutorial", tutorial);
    // The engine outlives each battle, and many table rows end with the clock at 0, so the next
    // row has to start from 1 explicitly.
    engine.SetTimeScale(1);
    engine.LoadScene("PlayScene");
    Frames(1);
  }
  UIManager& ui() { return *panels.manager; }

  // Presses a control as a person would, through the event system.
  void Click(const std::string& name) {
    // A failed ASSERT_TRUE leaves Click, not the test that called it, so the remaining steps and
    // expectations still run after a missing control.
    ASSERT_TRUE(vdtest::PressControl(engine, name)) << "no visible control " << name;
    Frames(1);
  }
  void SendToBackground(bool paused) {
    rt::InputEvent e{rt::InputEvent::Kind::Pause};
    e.flag = paused;
    engine.Post(e);
    Frames(1);
  }
  // This reads each object's own switch, not whether its parents are on. WorkerPanel can therefore
  // be listed while PlayUI, its parent, is hidden, as the pause(true) row expects. An object that
  // can't be found counts as not shown.
  std::set<std::string> Shown() const {
    std::set<std::string> out;
    for (const char* name :
         {"PlayUI", "DefeatUI", "VictoryUI", "UpgradeUI", "ShopUI", "PauseUI", "WorkerPanel"})
      if (rt::SceneObject* o = engine.FindIncludingInactive(name); o && o->activeSelf())
        out.insert(name);
    return out;
  }

  rt::LogRecorder log;  // keeps the victory panel's diagnostic line out of the output
  vd::ScreensContent screens = ShippedScreens();
  // Refilled by every load of PlayScene. Pointers copied out of it before a reload belong to the
  // old scene.
  vd::BattlePanels panels;
};

// The counters are set before the battle starts because creating the switcher is what copies them
// into the store.
TEST_F(UIManagerTest, CreationStoresTheCountersAndRecordsTheHud) {
  vd::GameStats::Get().coins = 1234;
  vd::GameStats::Get().energy = 56;
  StartBattle();
  EXPECT_EQ(prefs.GetInt("coins"), 1234);
  EXPECT_EQ(prefs.GetInt("energy"), 56);
  EXPECT_EQ(UIManager::defaultManager().get(), &ui());
  EXPECT_EQ(ui().activeUI.get(), panels.PlayUI);
  EXPECT_EQ(ui().waveTimeLabel.get(), panels.waveTimeLabel);
  EXPECT_EQ(Shown(), (std::set<std::string>{"PlayUI", "WorkerPanel"}));

  // A Ref turns false once its object is destroyed, so it can be tested after the reload, when a
  // plain pointer would dangle.
  const rt::Ref<UIManager> first = ui();
  StartBattle();
  EXPECT_FALSE(first);
  EXPECT_EQ(UIManager::defaultManager().get(), panels.manager) << "a new battle scene replaces it";
}

// Each row starts a new battle, plays its steps, then checks the recorded screen, the full set of
// visible panels and the clock. For "Resume after the background", the pause hides PlayUI and
// stops the clock at 0; Resume brings PlayUI back and sets it to 1.
TEST_F(UIManagerTest, ScreenTransitionsAndTheClock) {
  using Step = std::function<void(UIManagerTest&)>;
  // The name is copied into the returned step, because the step runs long after this call has
  // ended.
  const auto click = [](std::string name) { return [name](UIManagerTest& t) { t.Click(name); }; };
  // `hide` says whether the screen being left is turned off. Shop with false keeps PlayUI beneath
  // it. Upgrade followed by Shop with true removes UpgradeUI, yet PlayUI stays, because it was not
  // the active screen by then.
  const auto show = [](UIType type, bool hide) {
    return [type, hide](UIManagerTest& t) { t.ui().ShowUI(type, hide); };
  };
  const Step background = [](UIManagerTest& t) { t.SendToBackground(true); };
  const Step foreground = [](UIManagerTest& t) { t.SendToBackground(false); };
  using S = std::set<std::string>;
  // WorkerPanel is absent on purpose: closing a screen brings back the HUD but not the worker
  // panel that was hidden when the screen opened.
  const S hud{"PlayUI"};
  const struct {
    const char* what;
    int tutorial;
    std::vector<Step> steps;
    // What the switcher reports as active, which can differ from what is visible: after a direct
    // call to pause, PauseUI shows while the record still says "Play".
    const char* recorded;
    S shown;
    // 0 is a stopped clock and 1 a running one. The two direct pause rows show the same panels and
    // differ only here.
    float timeScale;
  } cases[] = {
      {"upgrade button", 4, {click("ShowUI.3")}, "Upgrade", {"PlayUI", "UpgradeUI"}, 0},
      {"upgrade button at tutorial step 2",
       2,
       {click("ShowUI.3")},
       "Play",
       {"PlayUI", "WorkerPanel"},
       1},
      {"upgrade button at tutorial step 3",
       3,
       {click("ShowUI.3")},
       "Upgrade",
       {"PlayUI", "UpgradeUI"},
       0},
      {"pause button", 4, {click("ShowUI.5")}, "Pause", {"PlayUI", "PauseUI"}, 0},
      {"background from the HUD", 4, {background}, "Pause", {"PauseUI"}, 0},
      {"background over the upgrade screen",
       4,
       {click("ShowUI.3"), background},
       "Pause",
       {"PlayUI", "PauseUI"},
       0},
      {"background over the pause panel",
       4,
       {click("ShowUI.5"), background},
       "Pause",
       {"PlayUI", "PauseUI"},
       0},
      {"back to the foreground", 4, {background, foreground}, "Pause", {"PauseUI"}, 0},
      {"Resume after the pause button", 4, {click("ShowUI.5"), click("Resume")}, "Play", hud, 1},
      {"Resume after the background", 4, {background, click("Resume")}, "Play", hud, 1},
      {"Resume after the background over upgrades",
       4,
       {click("ShowUI.3"), background, click("Resume")},
       "Play",
       hud,
       1},
      {"unaffordable purchase", 4, {show(UIType::Shop, false)}, "Shop", {"PlayUI", "ShopUI"}, 0},
      {"unaffordable upgrade",
       4,
       {click("ShowUI.3"), show(UIType::Shop, true)},
       "Shop",
       {"PlayUI", "ShopUI"},
       0},
      {"Shop closed", 4, {show(UIType::Shop, false), click("Shop/Close")}, "Play", hud, 1},
      {"upgrade screen closed", 4, {click("ShowUI.3"), click("Upgrade/Close")}, "Play", hud, 1},
      {"last enemy killed", 4, {show(UIType::Victory, true)}, "Victory", {"VictoryUI"}, 0},
      {"defeat line crossed", 4, {show(UIType::Defeat, true)}, "Defeat", {"DefeatUI"}, 0},
      {"victory over the upgrade screen",
       4,
       {click("ShowUI.3"), show(UIType::Victory, true)},
       "Victory",
       {"PlayUI", "VictoryUI"},
       0},
      {"background at victory",
       4,
       {show(UIType::Victory, true), background, foreground},
       "Victory",
       {"VictoryUI"},
       0},
      {"background at defeat",
       4,
       {show(UIType::Defeat, true), background},
       "Defeat",
       {"DefeatUI"},
       0},
      {"HUD pressed under the pause panel",
       4,
       {click("ShowUI.5"), click("ShowUI.3")},
       "Pause",
       {"PlayUI", "PauseUI"},
       0},
      {"a value outside the screens",
       4,
       {click("ShowUI.5"), [](UIManagerTest& t) { t.ui().ShowUI(9); }},
       "Pause",
       {"PlayUI", "PauseUI"},
       0},
      {"pause(true)",
       4,
       {[](UIManagerTest& t) { t.ui().pause(true); }},
       "Play",
       {"PauseUI", "WorkerPanel"},
       0},
      {"pause(false)",
       4,
       {[](UIManagerTest& t) { t.ui().pause(false); }},
       "Play",
       {"PauseUI", "WorkerPanel"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartBattle(c.tutorial);
    // Click and background steps run a frame of their own, but ShowUI and pause steps don't, so a
    // row ending in one checks what the call did at once.
    for (const Step& step : c.steps)
      step(*this);
    EXPECT_EQ(ui().ActiveScreenName(), c.recorded);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(engine.timeScale(), c.timeScale);
  }
}

// Reads the store's file through a second connection in the frame the victory panel is first
// drawn, before the drawing.
class DiskProbe : public rt::Behaviour {
 public:
  std::filesystem::path file;
  // -1 separates "the probe did not run or the key is absent" from a stored 0.
  int coinsOnDisk = -1, progressOnDisk = -1;
  // The panel starts hidden, so this waits until victory turns it on. By then `file` has been set,
  // which happens right after the component is added.
  void Start() override {
    const rt::PrefStore disk(file);
    coinsOnDisk = disk.GetInt("coins", -1);
    progressOnDisk = disk.GetInt("levels_played", -1);
  }
};

// Asks for victory when it goes, as an enemy does.
class VictoryOnRemoval : public rt::Behaviour {
 public:
  void OnDestroy() override {
    // The switcher may already be gone when a scene is torn down, hence the null check.
    if (UIManager* ui = UIManager::defaultManager().get()) ui->ShowUI(UIType::Victory, true);
  }
};

// Victory stops the clock, so a request made while the old scene is being removed could leave the
// new battle frozen at 0. The new battle must come up on "Play" with the clock at 1.
TEST_F(UIManagerTest, ClosingSceneLeavesTheClockToTheNextOne) {
  StartBattle();
  engine.CreateObject("LastEnemy").AddComponent<VictoryOnRemoval>();
  engine.LoadScene("PlayScene");  // a restart: the enemy goes with the old scene
  Frames(1);
  EXPECT_EQ(engine.timeScale(), 1.0f);
  EXPECT_EQ(ui().ActiveScreenName(), "Play");
}

// The coins and the progress the panel records reach the file before the panel is seen.
TEST(UIManagerVictory, StoresAndFlushesTheCoinsBeforeThePanelShows) {
  // Declared first so that it is destroyed last, after the engine and the store that has its file
  // open.
  vdtest::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  rt::PrefStore store(file);
  rt::Engine engine(store);
  const vd::ScreensContent screens = ShippedScreens();
  vd::BattlePanels panels;
  engine.AddScene("PlayScene", [&](rt::Engine& e) {
    panels = vd::BuildBattlePanels(e, screens);
    panels.VictoryUI->AddComponent<DiskProbe>().file = file;
  });
  // 500 and the later 777 differ so that a stale value can be told from the one recorded at
  // victory.
  vd::GameStats::Get().coins = 500;  // written, not flushed, when the switcher is created
  engine.LoadScene("PlayScene");
  engine.Step(1.0 / 60);
  vd::GameStats::Get().coins = 777;
  vd::GameStats::Get().currentLevel = 4;
  panels.manager->ShowUI(UIType::Victory, true);
  // The probe starts within this step, so its readings are ready for the expectations below.
  engine.Step(1.0 / 60);
  EXPECT_EQ(panels.VictoryUI->GetComponent<DiskProbe>()->coinsOnDisk, 777);
  EXPECT_EQ(panels.VictoryUI->GetComponent<DiskProbe>()->progressOnDisk, 4);
}

TEST(ScreensContent, ProblemsNameTheFileThePlaceAndWhatIsWrong) {
  std::string error;
  const auto shipped = vd::JsonReader::LoadFile(vd::DefaultContentDir() / "screens.json", error);
  ASSERT_TRUE(shipped) << error;
  using Edit = std::function<void(nlohmann::json&)>;
  const struct {
    Edit edit;
    // Compared with the whole returned text, and an empty string means the edit is accepted.
    // Limits are tried from both sides: a leastScale of 0.124 is refused and 0.125 taken, a
    // leastHeight of 1081 refused and 1080 taken.
    const char* message;
  } cases[] = {
      {[](nlohmann::json& j) { j["panels"]["VictoryUI"]["controls"].erase("Next"); },
       "screens.json: panels.VictoryUI.controls.Next: missing"},
      {[](nlohmann::json& j) {
         // Copying a valid control leaves the unknown key as the one thing wrong.
         j["panels"]["ShopUI"]["controls"]["Buy"] = j["panels"]["ShopUI"]["controls"]["Shop/Close"];
       },
       "screens.json: panels.ShopUI.controls.Buy: unknown key"},
      {[](nlohmann::json& j) { j["hud"]["waveLabel"]["anchor"] = "middle"; },
       "screens.json: hud.waveLabel.anchor: expected one of top-left, top, top-right, left, "
       "center, right, bottom-left, bottom, bottom-right, got \"middle\""},
      {[](nlohmann::json& j) { j["panels"]["PauseUI"]["controls"]["Resume"]["width"] = "wide"; },
       "screens.json: panels.PauseUI.controls.Resume.width: expected a number from 1 to 1920, "
       "got text"},
      {[](nlohmann::json& j) { j["loader"]["dots"]["count"] = 0; },
       "screens.json: loader.dots.count: expected a whole number from 1 to 10, got the number 0"},
      {[](nlohmann::json& j) { j["panels"].erase("DefeatUI"); },
       "screens.json: panels.DefeatUI: missing"},
      // The HUD on small screens: its least scale and the canvas it must still span.
      {[](nlohmann::json& j) { j["hud"]["smallScreens"]["leastScale"] = 0.124; },
       "screens.json: hud.smallScreens.leastScale: expected a number from 0.125 to 4, got the "
       "number 0.124"},
      {[](nlohmann::json& j) { j["hud"]["smallScreens"]["leastScale"] = 4.01; },
       "screens.json: hud.smallScreens.leastScale: expected a number from 0.125 to 4, got the "
       "number 4.01"},
      {[](nlohmann::json& j) { j["hud"]["smallScreens"]["leastHeight"] = 1081; },
       "screens.json: hud.smallScreens.leastHeight: expected a number from 0 to 1080, got the "
       "number 1081"},
      {[](nlohmann::json& j) { j["hud"]["smallScreens"].erase("leastWidth"); },
       "screens.json: hud.smallScreens.leastWidth: missing"},
      {[](nlohmann::json& j) { j["hud"]["workersControl"]["width"] = 0; },
       "screens.json: hud.workersControl.width: expected a number from 1 to 1920, got the "
       "number 0"},
      // Both ends of each range are taken.
      {[](nlohmann::json& j) {
         j["hud"]["smallScreens"] = {
             {"leastScale", 0.125}, {"leastWidth", 0}, {"leastHeight", 1080}};
       },
       ""},
      {[](nlohmann::json& j) {
         j["hud"]["smallScreens"] = {{"leastScale", 4}, {"leastWidth", 1920}, {"leastHeight", 0}};
       },
       ""},
  };
  for (const auto& c : cases) {
    // Each case edits its own copy, so one edit can't spill into the next.
    nlohmann::json doc = *shipped;
    c.edit(doc);
    vd::ScreensContent out;
    EXPECT_EQ(vd::ParseScreensContent(doc.dump(), "screens.json", out), c.message);
  }
  vd::ScreensContent out;
  ASSERT_EQ(vd::ParseScreensContent(shipped->dump(), "screens.json", out), "");
  // These figures pin the shipped screens.json, so changing its small-screen or workersControl
  // sizes means changing them here too.
  EXPECT_FLOAT_EQ(out.hud.leastScale, 0.41f);
  EXPECT_EQ(out.hud.leastSize, (rt::Vec2{1700, 900}));
  EXPECT_EQ(out.hud.workersControl.size, (rt::Vec2{260, 90}));
  // Only the start of the message is looked for, leaving the rest of the wording free.
  EXPECT_NE(
      vd::ParseScreensContent("{\"hud\": ", "screens.json", out).find("screens.json: not JSON"),
      std::string::npos);
}

}  // namespace
