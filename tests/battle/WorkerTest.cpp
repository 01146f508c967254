// Workers between the mine and the house, and the worker panel that sells walk speed and
// coins per delivery for energy; their content.
#include <nlohmann/json.hpp>
#include <string>

#include "battle/GameStats.h"
#include "battle/Worker.h"
#include "config/Content.h"
#include "config/JsonReader.h"
#include "config/WorkerContent.h"
#include "scenes/WorkerBuilder.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::GameStats;
using vd::Worker;
using vd::WrkerUpgrde;

const rt::Vec3 kMine{112, 0, 150}, kHouse{85, 0, 152}, kBarracks{85, 0, 146};

// Starts from the shipped file, so what is not set below, such as the animator, is real content,
// then pins the numbers the tests calculate with. ASSERT cannot be used in a function that returns
// a value, so a failed load is recorded and empty content goes on.
vd::WorkerContent Authored() {
  const auto loaded = vd::LoadWorkerContent(vd::DefaultContentDir());
  EXPECT_TRUE(loaded.content) << loaded.error;
  vd::WorkerContent c = loaded.content ? *loaded.content : vd::WorkerContent{};
  // Two speed levels thus go 2, 2.5, 3 at prices 150 and 250, and two coin levels 10, 15, 20 at
  // 100 and 150; the expected texts and sums follow from this.
  c.speed = 2;
  c.digGold = 10;
  c.CostSpeed = 150;
  c.CostDig = 100;
  c.spdInc = 0.5f;
  c.gldInc = 5;
  c.spdcstInc = 100;
  c.gldcstInc = 50;
  c.lvls = 2;
  return c;
}

// Panel has to run before Switcher, which dereferences the two pointers it sets, and before a
// worker is hired, because the panel seeds the stored speed and coins that the worker reads. Tests
// that build a panel for each row call Clear at the row's end.
class WorkerTest : public vdtest::EngineTest {
 protected:
  WrkerUpgrde& Panel(const vd::WorkerContent& content = Authored()) {
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    hud = &engine.CreateObject("PlayUI", &canvas);
    hud->AddComponent<rt::RectTransform>().Stretch();
    window = &vd::BuildWorkerPanel(engine, content, *hud);
    return *engine.Find("WrkerUpgrde")->GetComponent<WrkerUpgrde>();
  }
  vd::UIManager& Switcher() {
    auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
    ui.PlayUI = *hud;
    ui.activeUI = ui.PlayUI;
    ui.wrkrUI = *window;
    auto& shop = engine.CreateObject("ShopUI");
    shop.SetActive(false);
    ui.ShopUI = shop;
    return ui;
  }
  Worker& Hire(rt::Vec3 at = kBarracks) {
    auto& o = engine.Instantiate(vd::WorkerTemplate(Authored()), at, rt::Quat::Euler(0, 180, 0));
    return *o.GetComponent<Worker>();
  }
  // The ASSERT leaves only this helper, so after a missing control the calling test still goes on.
  // The frame lets the press take effect before the caller looks.
  void Click(std::string_view control) {
    ASSERT_TRUE(vdtest::PressControl(engine, control)) << "no visible control " << control;
    Frames(1);
  }
  // Children go with their parents, so only root objects are destroyed by hand. Stored values are
  // wiped after the frame, so that anything the old objects still write during it goes too.
  // GameStats is not reset; tests set the energy or coins they need.
  void Clear() {
    for (const auto& o : engine.objects())
      if (!o->parent()) engine.Destroy(*o);
    engine.SetTimeScale(1);
    Frames(1);
    prefs.DeleteAll();
  }
  static std::string Text(const rt::Ref<rt::Text>& t) { return t ? t->text : "(none)"; }

  // Both are set by Panel. After Clear they point to destroyed objects until Panel runs again.
  rt::SceneObject* hud = nullptr;
  rt::SceneObject* window = nullptr;
};

// DigCoins is not stored by any row, so the panel seeds it with 10 each time, even at the top
// level, where the label shows that 10. In the second row the stored price 250.5 wins over the
// authored 150 and is shown unrounded.
TEST_F(WorkerTest, PanelSeedsTheStoreOnTheFirstRunAndShowsStoredPricesLater) {
  const struct {
    const char* what;
    float walkSpeed;  // stored; negative: absent
    int s, g;
    float spdLvl;  // stored price; negative: absent
    const char *speedCost, *txtSpdInc, *goldCost, *txtGldInc;
  } cases[] = {
      {"first run", -1, 0, 0, -1, "Energy: 150", "2+0.5", "Energy: 100", "10+5"},
      {"one level", 2.5f, 1, 0, 250.5f, "Energy: 250.5", "2.5+0.5", "Energy: 100", "10+5"},
      {"both at the top", 3, 2, 2, 350, "Max ", "3", "Max ", "10"},
  };
  for (const auto& c : cases) {
    // The stored values go in before the panel exists, since it reads or seeds them when it
    // starts.
    if (c.walkSpeed >= 0) prefs.SetFloat("WalkSpeed", c.walkSpeed);
    if (c.spdLvl >= 0) prefs.SetFloat("SpdLvl", c.spdLvl);
    prefs.SetInt("s", c.s);
    prefs.SetInt("g", c.g);
    WrkerUpgrde& panel = Panel();
    Frames(1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("WalkSpeed", -1), c.walkSpeed >= 0 ? c.walkSpeed : 2) << c.what;
    EXPECT_EQ(prefs.GetInt("DigCoins", -1), 10) << c.what;
    EXPECT_EQ(Text(panel.speedCost), c.speedCost) << c.what;
    EXPECT_EQ(Text(panel.txtSpdInc), c.txtSpdInc) << c.what;
    EXPECT_EQ(Text(panel.goldCost), c.goldCost) << c.what;
    EXPECT_EQ(Text(panel.txtGldInc), c.txtGldInc) << c.what;
    EXPECT_FALSE(window->activeSelf()) << "the window opens only on its control";
    Clear();
  }
}

// The speed price is a float and the energy a whole number: 150 does not reach 150.5, while 151
// does and pays 150, leaving 1. Energy equal to the price is enough.
TEST_F(WorkerTest, PricesAreTestedAsTheirTypesSay) {
  const struct {
    const char* control;
    float price;
    int energy;
    bool bought;
    int energyAfter;
  } cases[] = {
      {"UpgrdWalkSpeed", 150.5f, 150, false, 150},  // compared as floats
      {"UpgrdWalkSpeed", 150.5f, 151, true, 1},     // paid truncated
      {"UpgrdWalkSpeed", 150, 150, true, 0},       {"UpgrdDigCoins", 100, 99, false, 99},
      {"UpgrdDigCoins", 100, 100, true, 0},
  };
  for (const auto& c : cases) {
    const bool speed = std::string_view(c.control) == "UpgrdWalkSpeed";
    vd::WorkerContent content = Authored();
    content.CostSpeed = c.price;
    content.CostDig = static_cast<int>(c.price);
    WrkerUpgrde& panel = Panel(content);
    auto& ui = Switcher();
    Frames(1);
    GameStats::Get().energy = c.energy;
    // The window starts closed and a press needs a visible control, so the panel is opened through
    // its own control first.
    Click("ShowWorkerPanel");
    ASSERT_TRUE(window->activeSelf());
    Click(c.control);
    EXPECT_EQ(GameStats::Get().energy, c.energyAfter) << c.control << " " << c.energy;
    EXPECT_EQ(ui.activeUI == ui.ShopUI, !c.bought) << "short: the shop opens";
    EXPECT_EQ(window->activeSelf(), c.bought) << "short: the panel closes";
    EXPECT_EQ(prefs.GetInt(speed ? "s" : "g"), c.bought ? 1 : 0);
    if (speed) {
      EXPECT_FLOAT_EQ(prefs.GetFloat("WalkSpeed"), c.bought ? 2.5f : 2);
      // The next price grows from the unrounded one, 150.5 + 100 = 250.5, and is stored only on a
      // purchase, so -1 shows that a refusal wrote nothing.
      EXPECT_FLOAT_EQ(prefs.GetFloat("SpdLvl", -1), c.bought ? c.price + 100 : -1);
      EXPECT_EQ(Text(panel.txtSpdInc), c.bought ? "2.5+0.5" : "2+0.5");
    } else {
      EXPECT_EQ(prefs.GetInt("DigCoins"), c.bought ? 15 : 10);
      EXPECT_EQ(prefs.GetInt("DigLvl", -1), c.bought ? 150 : -1);
      EXPECT_EQ(Text(panel.goldCost), c.bought ? "Energy: 150" : "Energy: 100");
      EXPECT_EQ(Text(panel.txtGldInc), c.bought ? "15+5" : "10+5");
    }
    Clear();
  }
}

TEST_F(WorkerTest, LevelsStopAtTheMaximum) {
  WrkerUpgrde& panel = Panel();
  Frames(1);
  // Ample energy, so nothing but the level limit can stop the third purchase. The panel's methods
  // are called directly, which needs no open window.
  GameStats::Get().energy = 10000;
  for (int i = 0; i < 2; ++i) {
    panel.UpgrdWalkSpeed();
    panel.UpgrdDigCoins();
  }
  EXPECT_EQ(Text(panel.speedCost), "Max ");
  EXPECT_EQ(Text(panel.txtSpdInc), "3");
  EXPECT_EQ(Text(panel.goldCost), "Max ");
  EXPECT_EQ(Text(panel.txtGldInc), "20");
  const int energy = GameStats::Get().energy;
  EXPECT_EQ(energy, 10000 - 150 - 250 - 100 - 150);
  panel.UpgrdWalkSpeed();
  panel.UpgrdDigCoins();
  EXPECT_EQ(GameStats::Get().energy, energy) << "nothing more to buy";
  EXPECT_EQ(prefs.GetInt("s"), 2);
  EXPECT_EQ(prefs.GetInt("g"), 2);
  EXPECT_EQ(Text(panel.speedCost), "Max ");
}

TEST_F(WorkerTest, NewWorkerStartsEmptyAtHeightThreeAndWalks) {
  Panel();
  rt::LogRecorder log;
  Worker& w = Hire();
  Frames(2);
  // Hired at y = 0, so the height comes from the worker's set-up, not from the spawn point.
  EXPECT_FLOAT_EQ(w.gameObject().position().y, 3);
  EXPECT_FALSE(w.gold->activeSelf());
  EXPECT_FLOAT_EQ(w.walkSpeed, 3) << "empty: the stored speed x 1.5";
  EXPECT_EQ(w.digCoins, 10);
  EXPECT_EQ(w.animator->currentState(), "walk");
  EXPECT_TRUE(log.Contains("WalkSpeed = 2"));
  EXPECT_TRUE(log.Contains("digCoins = 10"));
}

// The steps run in order on one worker, each from the state the last one left. A switch takes the
// stored speed x 1.5 for the empty walk and / 1.5 for the loaded one: 3 / 1.5 = 2 at the mine, 4 x
// 1.5 = 6 at the house. In the third step a reread 6 would give 4, so the unchanged 2 shows that a
// loaded worker is merely sent on.
TEST_F(WorkerTest, MineLoadsHousePaysAndEachSwitchRereadsTheStoredSpeed) {
  auto places = vd::BuildMineAndHouse(engine, kMine, {8, 6, 8}, kHouse, {16, 8, 6});
  Panel();
  Worker& w = Hire({0, 0, 0});  // far from both: only the contacts below count
  Frames(1);
  GameStats::Get().coins = 0;
  rt::Collider& body = *w.gameObject().GetComponent<rt::Collider>();
  rt::SceneObject& mine = places.mine.gameObject();
  rt::SceneObject& house = places.house.gameObject();
  const struct {
    const char* what;
    bool atMine;
    float stored;  // "WalkSpeed" at the contact
    bool loaded;
    int coins;
    float speed;
  } steps[] = {
      {"empty at the house: turns back unpaid", false, 2, false, 0, 3},
      {"empty at the mine: loads", true, 3, true, 0, 2},
      {"loaded at the mine: only sent on", true, 6, true, 0, 2},
      {"loaded at the house: pays", false, 4, false, 10, 6},
  };
  for (const auto& s : steps) {
    prefs.SetFloat("WalkSpeed", s.stored);
    if (s.atMine)
      places.mine.OnTriggerEnter(body);
    else
      places.house.OnTriggerEnter(body);
    EXPECT_EQ(w.gold->activeSelf(), s.loaded) << s.what;
    EXPECT_EQ(GameStats::Get().coins, s.coins) << s.what;
    EXPECT_FLOAT_EQ(w.walkSpeed, s.speed) << s.what;
    EXPECT_EQ(w.target.get(), s.loaded ? &house : &mine) << s.what;
  }
  // Whatever else touches them is ignored.
  auto& stranger = engine.CreateObject("Wolf");
  places.house.OnTriggerEnter(stranger.AddComponent<rt::SphereCollider>());
  EXPECT_EQ(GameStats::Get().coins, 10);
}

TEST_F(WorkerTest, SpeedBoughtWhileLoadedHoldsTheBaseSpeedUntilTheHouse) {
  auto places = vd::BuildMineAndHouse(engine, kMine, {8, 6, 8}, kHouse, {16, 8, 6});
  WrkerUpgrde& panel = Panel();
  Worker& w = Hire({0, 0, 0});
  Frames(1);
  rt::Collider& body = *w.gameObject().GetComponent<rt::Collider>();
  places.mine.OnTriggerEnter(body);
  ASSERT_FLOAT_EQ(w.walkSpeed, 2 / 1.5f);
  GameStats::Get().energy = 1000;
  rt::LogRecorder log;
  // The loaded speed is about 1.33 before this; the purchase sets 2.5 at once, and the house then
  // gives 2.5 x 1.5 = 3.75.
  panel.UpgrdWalkSpeed();
  EXPECT_FLOAT_EQ(w.walkSpeed, 2.5f) << "the plain base speed, not / 1.5";
  EXPECT_TRUE(w.gold->activeSelf());
  EXPECT_TRUE(log.Contains("Wrkrs found  =  1"));
  EXPECT_TRUE(log.Contains("wr 1"));
  places.house.OnTriggerEnter(body);
  EXPECT_FLOAT_EQ(w.walkSpeed, 2.5f * 1.5f);
}

// Here the engine's own contacts drive the worker, not calls from the test. The run may end on
// either leg, so the target is checked against what the worker carries at that moment.
TEST_F(WorkerTest, WorkersEarnOnTheirOwnBetweenMineAndHouse) {
  auto places = vd::BuildMineAndHouse(engine, kMine, {8, 6, 8}, kHouse, {16, 8, 6});
  Panel();
  Frames(1);
  Worker& w = Hire();
  GameStats::Get().coins = 0;
  RunFor(120);
  EXPECT_GT(GameStats::Get().coins, 0);
  EXPECT_EQ(GameStats::Get().coins % 10, 0) << "whole deliveries only";
  const bool loaded = w.gold->activeSelf();
  EXPECT_EQ(w.target.get(), loaded ? &places.house.gameObject() : &places.mine.gameObject());
  EXPECT_FLOAT_EQ(w.gameObject().position().y, 3);
}

// ---- Content ----

TEST(WorkerContent, ShippedFileLoads) {
  const auto loaded = vd::LoadWorkerContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  EXPECT_TRUE(loaded.content->animator.FindState("walk"));
}

TEST(WorkerContent, BadValuesAreNamedWithFileKeyAndProblem) {
  // Valid as an animator in itself, so that the missing "walk" is the one thing wrong.
  const nlohmann::json onlyIdle = {{"default", "idle"},
                                   {"states", {{{"name", "idle"}, {"length", 1}}}}};
  const struct {
    const char* pointer;
    nlohmann::json value;
    const char* error;
  } cases[] = {
      {"/panel/speed", 0,
       "workers.json: panel.speed: expected a number from 0.1 to 100, got the number 0"},
      {"/panel/lvls", "4",
       "workers.json: panel.lvls: expected a whole number from 0 to 100, got "
       "text"},
      {"/panel/CostSpeeds", 5, "workers.json: panel.CostSpeeds: unknown key"},
      {"/worker/animator", onlyIdle,
       "workers.json: worker.animator.states: expected a state named \"walk\""},
      {"/worker/animator/transitions/0/trigger", "go",
       "workers.json: worker.animator.transitions: the trigger \"go\" is never set (triggers: "
       "\"walk\")"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Loaded afresh for each row, so the damage does not add up. Writing through a pointer to an
    // absent key adds that key, which is how CostSpeeds becomes an unknown one.
    auto doc = vd::JsonReader::LoadFile(vd::DefaultContentDir() / "workers.json", error);
    ASSERT_TRUE(doc) << error;
    (*doc)[nlohmann::json::json_pointer(c.pointer)] = c.value;
    vd::WorkerContent out;
    error = vd::ParseWorkerContent(doc->dump(), "content/workers.json", out);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.pointer << ": " << error;
  }
}

}  // namespace
