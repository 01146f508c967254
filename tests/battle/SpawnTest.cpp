// Buying soldiers and workers, handing out slots in the kind cycle with the waiting queue, and
// the walk to the slot.
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/SoldierSpwaner.h"
#include "battle/SpawnPointManager.h"
#include "battle/Tower.h"
#include "config/SoldierContent.h"
#include "scenes/SoldierTemplates.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::GameStats;
using vd::PlacementController;
using vd::Soldier;
using vd::SpawnPointManager;
using Slots = std::vector<vd::FieldLayout::Slot>;

// Loads the content once and hands out the same object for the rest of the run, so references to
// it, such as the one captured by the battle scene below, stay valid. If loading fails, the
// calling test is marked as failed and gets default content instead of a reference to nothing.
const vd::SoldierContent& ShippedSoldiers() {
  static const vd::SoldierContentResult loaded = vd::LoadSoldierContent(vd::DefaultContentDir());
  EXPECT_TRUE(loaded.content) << loaded.error;
  static const vd::SoldierContent fallback;
  return loaded.content ? *loaded.content : fallback;
}

class SpawnTest : public vdtest::EngineTest {
 protected:
  // At tutorial value 4 both soldiers and workers can be bought, so the tutorial only gets in the
  // way where a test sets a lower value.
  SpawnTest() { prefs.SetInt("tutorial", 4); }

  SpawnPointManager& Manager(const Slots& slots) {
    SpawnPointManager& m = vd::BuildSpawnPoints(engine, slots);
    Frames(1);  // gathers its slots
    return m;
  }

  // A bare soldier at the barracks with its walker; it starts on the next frame.
  Soldier& Recruit(const std::string& kind, float walkHeight = 0) {
    // Asks for a slot when it starts, so the manager has to exist and have its slots by then. With
    // 10 health, the hits of 100 used below always kill it.
    auto& o = engine.CreateObject(kind);
    o.localPosition = kBarracks;
    auto& s = o.AddComponent<Soldier>();
    s.name = kind;
    s.attackSpeed = 4;
    s.health = 10;
    auto& walker = o.AddComponent<PlacementController>();
    walker.khaanak = engine.CreateObject("Marker", &o);
    walker.y = walkHeight;
    return s;
  }

  static std::string SlotOf(const Soldier& s) {
    return s.targetPoint ? s.targetPoint->pointName : "";
  }

  // The shop panel the switcher opens for an unaffordable purchase.
  rt::SceneObject& Shop() {
    auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
    auto& panel = engine.CreateObject("ShopUI");
    // Starts hidden, so that finding it active afterwards can only mean that the purchase opened
    // it.
    panel.SetActive(false);
    ui.ShopUI = panel;
    return panel;
  }

  // The HUD with the buy controls; the templates count what they make.
  vd::SoldierSpwaner& Spawner(const vd::SoldierContent& content) {
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    auto& hud = engine.CreateObject("PlayUI", &canvas);
    hud.AddComponent<rt::RectTransform>().Stretch();
    // Filled by position, so the order has to follow the fields of SoldierTemplates.
    const vd::SoldierTemplates soldiers{Counter(Soldier::Archer), Counter(Soldier::Rifleman),
                                        Counter(Soldier::Swordman), Counter(Soldier::Spearman)};
    const vd::Placement barracks{kBarracks, {0, 180, 0}, {}};
    return vd::BuildSoldierSpawner(engine, content, soldiers, Counter("Worker"), barracks, hud);
  }
  rt::Template Counter(std::string kind) {
    // The kind is captured by copy because the template is used long after this call has returned.
    // The position check also requires a bought unit to be placed at the barracks before its
    // template fills it.
    return rt::Template(kind, [this, kind](rt::SceneObject& root) {
      made.push_back(kind);
      EXPECT_EQ(root.position(), kBarracks);
    });
  }

  // Presses a control by its object name through the event system, as a person would.
  void Click(const std::string& control) {
    ASSERT_TRUE(vdtest::PressControl(engine, control)) << "no visible control " << control;
    Frames(1);
  }
  std::string PriceLabel(const std::string& control) const {
    return engine.Find(control)->GetComponentInChildren<rt::Text>()->text;
  }

  static constexpr rt::Vec3 kBarracks{85, 0, 146};
  // The kinds made so far, in order of purchase. Tests that go through a table clear it before
  // each row.
  std::vector<std::string> made;
};

TEST_F(SpawnTest, OwnKindFirstThenOnThroughTheCycle) {
  // The cycle runs Archer, Rifleman, Swordman, Spearman and then starts again. A Rifleman with
  // Archer and Spearman free therefore takes Spearman, although Archer is listed first, and a
  // Spearman goes on to Archer. The order in which the slots are given does not matter.
  const struct {
    const char* soldier;
    std::vector<const char*> free;
    const char* expected;  // "" unplaced
  } cases[] = {
      {"Rifleman", {"Archer", "Rifleman"}, "Rifleman"},
      {"Rifleman", {"Archer", "Spearman"}, "Spearman"},
      {"Rifleman", {"Archer"}, "Archer"},
      {"Spearman", {"Archer", "Rifleman"}, "Archer"},
      {"Swordman", {"Rifleman", "Archer"}, "Archer"},
      {"Knight", {"Spearman", "Archer"}, "Archer"},  // an unknown kind starts at the first name
      {"Archer", {"Catapult"}, ""},                  // free, but of no kind in the cycle
  };
  for (const auto& c : cases) {
    Slots slots;
    for (const char* kind : c.free)
      slots.push_back({kind, {80, 0, 120}});
    SpawnPointManager& m = Manager(slots);
    Soldier& s = Recruit(c.soldier);
    Frames(1);
    EXPECT_EQ(SlotOf(s), c.expected) << c.soldier;
    if (s.targetPoint) {
      // The link has to hold in both directions: the soldier knows its slot and the slot knows its
      // owner.
      EXPECT_EQ(s.targetPoint->owner, &s);
    }
    // Only a soldier that finds every slot taken is queued. In the Catapult case one slot is free
    // but fits no kind in the cycle, so the soldier is left both unplaced and unqueued.
    EXPECT_TRUE(m.pendingSoldiers.empty()) << "free slots of other names queue nobody";
  }
}

TEST_F(SpawnTest, EveryFreeSlotOfTheKindIsUsedBeforeAnother) {
  Manager({{"Archer", {74, 0, 132}},
           {"Archer", {81, 0, 132}},
           {"Archer", {89, 0, 132}},
           {"Spearman", {74, 0, 124}}});
  std::vector<Soldier*> archers;
  // All four start in the same frame, so a slot has to count as taken as soon as it is handed out;
  // otherwise two archers could get the same one.
  for (int i = 0; i < 4; ++i)
    archers.push_back(&Recruit(Soldier::Archer));
  Frames(1);
  std::vector<rt::Vec3> taken;
  for (Soldier* s : archers) {
    ASSERT_TRUE(s->targetPoint);
    taken.push_back(s->targetPoint->gameObject().position());
  }
  // With three Archer slots, the fourth archer moves on through the cycle, past two kinds that
  // have no slot here, to Spearman.
  EXPECT_EQ(SlotOf(*archers[3]), "Spearman");
  for (size_t i = 0; i < taken.size(); ++i)
    for (size_t j = i + 1; j < taken.size(); ++j)
      EXPECT_NE(taken[i], taken[j]) << "one soldier per slot";
}

TEST_F(SpawnTest, WaitingSoldierGetsASlotFreedByADeathAtItsNextRetry) {
  SpawnPointManager& m = Manager({{"Archer", {85, 0, 132}}});
  Soldier& holder = Recruit(Soldier::Archer);
  // The holder gets a frame of its own so that it surely has the only slot before the second
  // soldier asks.
  Frames(1);
  Soldier& waiting = Recruit(Soldier::Spearman);
  Frames(1);
  const double queued = engine.time().time;
  ASSERT_EQ(m.pendingSoldiers.size(), 1u);
  EXPECT_FALSE(waiting.targetPoint);

  RunFor(3);
  holder.ApplyDamage(100);  // its slot is free 1 s later
  // The holder dies at about 3 s and its slot is free at about 4 s, yet the retry comes 10 s after
  // queuing. Checking at 9.9 s and again at 10.1 s shows that the freed slot itself wakes nobody.
  RunFor(queued + 9.9 - engine.time().time);
  EXPECT_FALSE(waiting.targetPoint) << "nobody asks before the retry";
  RunFor(0.2);
  EXPECT_EQ(SlotOf(waiting), "Archer") << "order Spearman, Archer";
  EXPECT_TRUE(m.pendingSoldiers.empty());
}

TEST_F(SpawnTest, WithNoSlotFreedTheSoldierWaitsAgainEveryTenSeconds) {
  SpawnPointManager& m = Manager({{"Archer", {85, 0, 132}}});
  Recruit(Soldier::Archer);
  Frames(1);
  Soldier& waiting = Recruit(Soldier::Archer);
  Frames(1);
  // Long enough for the retries at 10, 20 and 30 s. The soldier must still be in the queue exactly
  // once, so a failed retry may neither drop it nor add it a second time.
  RunFor(35);
  EXPECT_FALSE(waiting.targetPoint);
  ASSERT_EQ(m.pendingSoldiers.size(), 1u);
  EXPECT_EQ(m.pendingSoldiers.front(), &waiting);
  EXPECT_TRUE(m.IsInvoking("AllocatePendingSoldier")) << "the next retry is booked";
}

TEST_F(SpawnTest, SoldierKilledWhileWaitingTakesNoSlot) {
  SpawnPointManager& m = Manager({{"Archer", {85, 0, 132}}});
  Soldier& holder = Recruit(Soldier::Archer);
  Frames(1);
  Soldier& waiting = Recruit(Soldier::Rifleman);
  Frames(1);
  // Both die at once, so by the retry at 10 s the slot is free and the queued soldier is long
  // gone. The retry has to drop that entry without giving it the slot.
  waiting.ApplyDamage(100);
  holder.ApplyDamage(100);
  RunFor(10.5);
  EXPECT_TRUE(m.pendingSoldiers.empty());
  EXPECT_TRUE(m.allPoints[0]->IsFree()) << "the slot stays for the next soldier";
  Soldier& next = Recruit(Soldier::Rifleman);
  Frames(1);
  EXPECT_EQ(SlotOf(next), "Archer");
}

TEST_F(SpawnTest, WalksStraightToItsSlotAndIsActivatedOnceOnArrival) {
  SpawnPointManager& m = Manager({{"Swordman", {85, 0, 126}}});
  Soldier& s = Recruit(Soldier::Swordman, 2);
  // The walker and its marker are destroyed on arrival, so they are held as Refs that can be asked
  // afterwards.
  const rt::Ref<PlacementController> walker(s.gameObject().GetComponent<PlacementController>());
  const rt::Ref<rt::SceneObject> marker(walker->khaanak);
  Frames(1);
  EXPECT_EQ(s.gameObject().position().y, 2) << "walks at its height";
  EXPECT_EQ(m.allPoints[0]->gameObject().position().y, 2) << "the slot is raised to it";
  RunFor(1);
  // The extra 1/60 is the frame run before this second, in which the soldier was already walking:
  // 5 * 61 / 60 is about 5.08 units.
  EXPECT_NEAR(s.gameObject().position().z, 146 - 5 * (1 + 1.0 / 60), 1e-3) << "5 units a second";
  EXPECT_EQ(s.gameObject().position().x, 85);
  // 20 units away, arrived once less than 0.5 are left: after 19.5 / 5 = 3.9 s.
  RunFor(3.85 - engine.time().time);
  EXPECT_TRUE(walker);
  EXPECT_FALSE(s.IsInvoking("Attack"));
  // Brings the clock to 4.0 s. The walk began one frame in, after the manager's own, so arrival is
  // due at about 3.92 s, between the two checks.
  RunFor(0.15);
  EXPECT_FALSE(walker) << "the walker leaves with the arrival";
  EXPECT_FALSE(marker);
  // The attack call is booked by the activation, so finding it here and not before shows that
  // arriving is what arms the soldier.
  EXPECT_TRUE(s.IsInvoking("Attack"));
  EXPECT_LT(rt::Distance(s.gameObject().position(), {85, 2, 126}), 0.5f);
}

TEST_F(SpawnTest, TheTutorialAllowsAWorkerThenOneSoldier) {
  vd::SoldierSpwaner& spawner = Spawner(ShippedSoldiers());
  // At 0 the worker can be bought but not the Archer, and at 1 it is the other way round: a
  // soldier but no worker. The rows for 2 and 3 refuse, and from 4 on both are open again.
  const struct {
    int tutorial;
    const char* press;
    bool buys;
  } cases[] = {
      {0, "SpawnArcher", false},  {0, "SpawnLabor", true},     {1, "SpawnLabor", false},
      {1, "SpawnRifleman", true}, {2, "SpawnSwordman", false}, {3, "SpawnLabor", false},
      {4, "SpawnSpearman", true}, {4, "SpawnLabor", true},     {9, "SpawnArcher", true},
  };
  for (const auto& c : cases) {
    prefs.SetInt("tutorial", c.tutorial);
    // Refilled for each row so that money never decides and a refusal can only come from the
    // tutorial.
    GameStats::Get().coins = 10000;
    made.clear();
    // True is expected for refused purchases as well: it says that the control's operation was
    // found, not that something was bought.
    EXPECT_TRUE(spawner.CallOperation(c.press));
    EXPECT_EQ(made.size(), c.buys ? 1u : 0u) << c.tutorial << " " << c.press;
    EXPECT_EQ(GameStats::Get().coins < 10000, c.buys) << c.tutorial << " " << c.press;
  }
}

TEST_F(SpawnTest, APurchaseNeedsThePriceAndOtherwiseOpensTheShop) {
  // A copy, so that the prices can be set to known numbers without touching the shared content.
  vd::SoldierContent content = ShippedSoldiers();
  content.kinds[0].price = 100;  // the Archer
  content.workerPrice = 50;
  // Having exactly the price is enough and leaves 0 coins, while one coin less, 49 for the worker,
  // is refused. A bought Archer raises its own price from 100 to 105, but the worker stays at 50.
  const struct {
    const char* press;
    int coins;
    bool buys;
    const char* label;  // the control's price afterwards
  } cases[] = {{"SpawnArcher", 95, false, "100"},
               {"SpawnArcher", 100, true, "105"},
               {"SpawnLabor", 49, false, "50"},
               {"SpawnLabor", 50, true, "50"}};
  for (const auto& c : cases) {
    // Built anew for each row, since a spawner keeps its raised prices: after the second row the
    // Archer would otherwise cost 105.
    vd::SoldierSpwaner& spawner = Spawner(content);
    rt::SceneObject& shop = Shop();
    GameStats::Get().coins = c.coins;
    made.clear();
    spawner.CallOperation(c.press);
    EXPECT_EQ(made.size(), c.buys ? 1u : 0u) << c.press << " " << c.coins;
    EXPECT_EQ(GameStats::Get().coins, c.buys ? 0 : c.coins);
    EXPECT_EQ(shop.activeSelf(), !c.buys) << "the shop opens instead";
    // In the worker rows this checks that the Archer's label is still 100; the worker's own price
    // is read from cost_labor instead.
    EXPECT_EQ(spawner.button_archer->gameObject().GetComponentInChildren<rt::Text>()->text,
              std::string(c.press) == "SpawnArcher" ? c.label : "100");
    EXPECT_EQ(spawner.cost_labor, 50);
    engine.SetTimeScale(1);
    // The objects are looked up by name, so leftovers would be confused with those of the next
    // row. The search includes inactive ones because the shop is still hidden after a successful
    // purchase. The frame that follows lets the destruction take effect.
    for (const char* name : {"Canvas", "SoldierSpwaner", "UIManager", "ShopUI"})
      engine.Destroy(*engine.FindIncludingInactive(name));
    Frames(1);
  }
}

TEST_F(SpawnTest, PricesRiseByFiveInABattleAndStartOverInTheNext) {
  const vd::SoldierContent& content = ShippedSoldiers();
  const int p = content.Kind(Soldier::Rifleman).price;
  engine.AddScene("Battle", [this, &content](rt::Engine&) { Spawner(content); });
  engine.LoadScene("Battle");
  Frames(1);
  // Exactly enough for three purchases: with p = 40 they cost 40 + 45 + 50 = 135, which is 3 * 40
  // + 15. Ending at 0 coins proves that each raise is charged and not just shown.
  GameStats::Get().coins = 3 * p + 15;
  EXPECT_EQ(PriceLabel("SpawnRifleman"), std::to_string(p));
  for (int i = 0; i < 3; ++i)
    Click("SpawnRifleman");
  EXPECT_EQ(made, (std::vector<std::string>(3, Soldier::Rifleman)));
  EXPECT_EQ(GameStats::Get().coins, 0) << "p, then p + 5, then p + 10";
  EXPECT_EQ(PriceLabel("SpawnRifleman"), std::to_string(p + 15));
  EXPECT_EQ(PriceLabel("SpawnArcher"), std::to_string(content.Kind(Soldier::Archer).price));
  // Loading the scene again builds a new spawner, and the raised price must not carry over through
  // anything that outlives the scene.
  engine.LoadScene("Battle");
  Frames(1);
  EXPECT_EQ(engine.FindObjectOfType<vd::SoldierSpwaner>()->cost_rifleman, p);
  EXPECT_EQ(PriceLabel("SpawnRifleman"), std::to_string(p));
}

TEST_F(SpawnTest, BoughtArcherWalksToItsRowAimingOnTheWayAndShootsOnArrival) {
  const vd::SoldierContent& content = ShippedSoldiers();
  // Uses the real soldier templates here rather than the counting ones, so that the whole path
  // from the button to the bullets is run.
  const vd::SoldierTemplates soldiers = vd::MakeSoldierTemplates(content);
  Manager({{"Archer", {89, 0, 132}}, {"Rifleman", {89, 0, 128}}});
  auto& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  auto& hud = engine.CreateObject("PlayUI", &canvas);
  hud.AddComponent<rt::RectTransform>().Stretch();
  vd::BuildSoldierSpawner(engine, content, soldiers, Counter("Worker"),
                          {kBarracks, {0, 180, 0}, {}}, hud);
  auto& enemyObject = engine.CreateObject("Wolf");
  enemyObject.localPosition = {89, 0, 100};
  auto& enemy = enemyObject.AddComponent<vd::Enemy>();
  enemy.SetEnabled(false);  // stands where it is put
  vd::EnemySpawner::enemies().emplace_back(enemy);
  GameStats::Get().coins = 1000;

  Click("SpawnArcher");
  Soldier* archer = engine.FindObjectOfType<Soldier>();
  ASSERT_NE(archer, nullptr);
  EXPECT_EQ(archer->upgradedAttackRange, content.Kind(Soldier::Archer).attackRange);
  EXPECT_EQ(SlotOf(*archer), "Archer");
  Frames(1);
  // The soldier is still near the barracks, about 46 units from the enemy, so the shipped Archer
  // range has to be greater than that for this to hold.
  EXPECT_EQ(archer->target, &enemy) << "found while walking";
  // The walker is removed on arrival, so its absence marks the moment from which the attack rhythm
  // is counted.
  while (archer->gameObject().GetComponent<PlacementController>())
    Frames(1);
  const double arrived = engine.time().time;
  // Stops just before the sixth attack, due at 3.0 s. The count covers every bullet that exists,
  // so one fired during the walk and still in flight would show up as well.
  RunFor(2.9);
  std::vector<vd::Bullet*> shots = engine.FindObjectsOfType<vd::Bullet>();
  // Attacks every 4 / 8 = 0.5 s from the arrival: 0.5, 1, 1.5, 2 and 2.5 s.
  EXPECT_EQ(shots.size(), 5u) << "after " << engine.time().time - arrived << " s";
  for (vd::Bullet* b : shots)
    EXPECT_EQ(b->damage, content.Kind(Soldier::Archer).damage);
}

}  // namespace
