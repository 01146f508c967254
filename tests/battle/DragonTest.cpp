// The dragon: shown from level 11, unlocked once, launched after its cooldown on a two-leg
// Bezier flight during which it fires at random enemies of its zone; its upgrades and content.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/GameStats.h"
#include "battle/Tower.h"
#include "config/Content.h"
#include "config/DragonContent.h"
#include "config/JsonReader.h"
#include "scenes/DragonBuilder.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"

namespace {

using vd::Dragon;
using vd::Dragon_Move;
using vd::GameStats;

// The battlefield's dragon layout.
const vd::DragonPlaces kField{
    {60, 0, 140}, {60, 3, 137}, {60, 12, 140}, {85, 30, 40}, {110, 12, 140}};

vd::DragonContent Stats() {
  vd::DragonContent c;
  // The HUD's places as shipped: where the controls stand is not what these tests are about.
  if (const auto shipped = vd::LoadDragonContent(vd::DefaultContentDir()); shipped.content)
    c.hud = shipped.content->hud;
  c.damage = 20;
  c.attackSpeed = 1;
  c.dragonCD = 30;
  c.duration = 4;
  c.zoneRadius = 10;
  c.zoneCenter = {0, 0, 0};
  c.mouth = {0, 0, 2};
  c.costDragon = 1000;
  c.lockSize = {4, 5, 2};
  c.projectile = {40, 8, {1, 1, 1}, "DragonFireHit"};
  c.muzzle = "DragonMuzzle";
  return c;
}

// The file is loaded once per run and the result kept. If loading fails, each call records a test
// failure and still returns a usable reference, built from Stats.
const vd::DragonContent& Shipped() {
  static const vd::DragonContentResult loaded = vd::LoadDragonContent(vd::DefaultContentDir());
  EXPECT_TRUE(loaded.content) << loaded.error;
  static const vd::DragonContent fallback = Stats();
  return loaded.content ? *loaded.content : fallback;
}

// Quadratic Bezier from a to c, pulled towards b. The weights add up to 1: at s = 0.5 they are
// 0.25, 0.5 and 0.25. Swapping a and c gives the return leg.
rt::Vec3 Curve(rt::Vec3 a, rt::Vec3 b, rt::Vec3 c, float s) {
  return a * ((1 - s) * (1 - s)) + b * (2 * (1 - s) * s) + c * (s * s);
}

void ExpectNear(rt::Vec3 got, rt::Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Reads what the dragon gave a projectile, before the projectile's own first frame.
struct Shot {
  double time;
  int damage;
  // Compared by address only, since the enemy may be destroyed by the time the test looks.
  rt::SceneObject* target;
};
// Sits on the same object as the projectile and copies its damage and target in Start. The list
// belongs to the fixture, so the pointer has to be set before the first frame.
class ShotRecorder : public rt::Behaviour {
 public:
  std::vector<Shot>* shots = nullptr;
  void Start() override {
    const auto* b = gameObject().GetComponent<vd::Bullet_1>();
    shots->push_back({engine().time().time, b->damage, b->target.get()});
  }
};

class DragonTest : public vdtest::EngineTest {
 protected:
  vd::DragonParts Build(int level = 11, const vd::DragonContent& content = Stats()) {
    GameStats::Get().currentLevel = level;
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<rt::Canvas>();
    hud = &engine.CreateObject("PlayUI", &canvas);
    hud->AddComponent<rt::RectTransform>().Stretch();
    vd::DragonParts parts = vd::BuildDragon(engine, content, kField, *hud);
    const rt::Template real = parts.dragon.bullet;
    parts.dragon.bullet = rt::Template("DragonFire", [this, real](rt::SceneObject& root) {
      real.Build(root);
      root.AddComponent<ShotRecorder>().shots = &shots;
    });
    return parts;
  }
  // The shop panel the switcher opens for an unaffordable purchase.
  vd::UIManager& Switcher() {
    auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
    ui.PlayUI = *hud;
    auto& shop = engine.CreateObject("ShopUI");
    shop.SetActive(false);
    ui.ShopUI = shop;
    ui.activeUI = ui.PlayUI;
    return ui;
  }
  // An enemy that stands where it is put: its behaviour is there but never runs.
  rt::SceneObject& StillEnemy(rt::Vec3 at) {
    auto& o = engine.CreateObject("Wolf");
    o.tag = "Enemy";
    o.localPosition = at;
    o.AddComponent<rt::SphereCollider>().radius = 1;
    o.AddComponent<vd::Enemy>().SetEnabled(false);
    return o;
  }
  // Takes the whole scene away, for the next case of a table.
  void Clear() {
    for (const auto& o : engine.objects())
      if (!o->parent()) engine.Destroy(*o);
    engine.SetTimeScale(1);
    Frames(1);
    prefs.DeleteAll();
  }
  void Click(std::string_view control) {
    ASSERT_TRUE(vdtest::PressControl(engine, control)) << "no visible control " << control;
    Frames(1);
  }

  rt::SceneObject* hud = nullptr;
  std::vector<Shot> shots;
};

TEST_F(DragonTest, CanvasCageAndMeshShowFromLevelElevenOn) {
  // 10 and 11 stand on either side of the threshold; 1 and 30 are the ends of the level range.
  for (int level : {1, 10, 11, 30}) {
    auto parts = Build(level);
    RunFor(0.1);
    const bool shown = level > 10;
    EXPECT_EQ(parts.manager.DragonCanvas->activeSelf(), shown) << level;
    EXPECT_EQ(parts.manager.DragonCage->activeSelf(), shown) << level;
    EXPECT_EQ(parts.manager.DragonMesh->activeSelf(), shown) << level;
    Clear();
  }
}

TEST_F(DragonTest, StoredUnlockStateIsAppliedAtStart) {
  const struct {
    // Only the value 1 unlocks: a stored 2 counts as locked, like 0.
    int stored;
    bool unlocked;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    prefs.SetInt("DragonP", c.stored);
    auto parts = Build();
    RunFor(0.1);
    EXPECT_EQ(parts.unlock.dragonFireBtn->activeSelf(), c.unlocked) << c.stored;
    EXPECT_EQ(parts.unlock.dragonLock->activeSelf(), !c.unlocked) << c.stored;
    EXPECT_EQ(parts.unlock.canvas->activeSelf(), !c.unlocked) << c.stored;
    Clear();
  }
}

TEST_F(DragonTest, UnlockNeedsStrictlyMoreCoinsThanThePriceAndChargesOnce) {
  const struct {
    int coins;
    bool unlocked;
  } cases[] = {{0, false}, {999, false}, {1000, false}, {1001, true}, {5000, true}};
  for (const auto& c : cases) {
    auto parts = Build();
    auto& ui = Switcher();
    RunFor(0.1);
    GameStats::Get().coins = c.coins;
    rt::LogRecorder log;
    Click("ShwDrgnUnlkPnl");
    ASSERT_TRUE(parts.unlock.DrgnUnlkPnl->activeSelf());
    Click("UnlockDragon");
    EXPECT_TRUE(log.Contains("UnlockDragon Dragon Called")) << c.coins;
    EXPECT_EQ(prefs.GetInt("DragonP"), c.unlocked ? 1 : 0) << c.coins;
    EXPECT_EQ(GameStats::Get().coins, c.unlocked ? c.coins - 1000 : c.coins) << c.coins;
    EXPECT_EQ(parts.unlock.dragonFireBtn->activeSelf(), c.unlocked) << c.coins;
    EXPECT_EQ(parts.unlock.dragonLock->activeSelf(), !c.unlocked) << c.coins;
    EXPECT_EQ(ui.activeUI == ui.ShopUI, !c.unlocked) << "short: the shop opens over the HUD";
    EXPECT_TRUE(ui.PlayUI->activeSelf()) << c.coins;
    // Freed, the panel (its one action spent) and the offer leave the HUD; short, both stay.
    EXPECT_EQ(parts.unlock.DrgnUnlkPnl->activeSelf(), !c.unlocked) << c.coins;
    EXPECT_EQ(parts.unlock.canvas->activeSelf(), !c.unlocked) << c.coins;
    EXPECT_EQ(engine.Find("ShwDrgnUnlkPnl") != nullptr, !c.unlocked) << c.coins;
    if (c.unlocked) {
      // A second call (a tap that lands in the same frame) must not charge again.
      parts.unlock.UnlockDragon();
      EXPECT_EQ(GameStats::Get().coins, c.coins - 1000) << c.coins;
    }
    Clear();
  }
}

// Follows drags and nothing else, as the battle's drag surface over the field does.
class DragSurface : public rt::Behaviour {
 public:
  void OnDrag(rt::PointerEvent&) override {}
};

// What lies over the whole screen when the lock is tapped.
enum class Cover { None, Control, DragSurface, Panel };

// The tap goes in as screen input at the projected point, so it passes through the interface
// before it can reach the field. The rows vary one condition at a time: where the tap lands, the
// level, the stored unlock and what covers the screen.
TEST_F(DragonTest, TappingTheLockThroughTheCameraOpensTheUnlockPanel) {
  const struct {
    int level;
    int unlocked;
    rt::Vec3 tapped;
    Cover cover;
    bool opens;
  } cases[] = {
      {11, 0, kField.lock, Cover::None, true},
      {11, 0, {60, 3, 60}, Cover::None, false},  // the field beside the lock
      {10, 0, kField.lock, Cover::None, false},  // no cage below level 11
      {11, 1, kField.lock, Cover::None, false},  // an unlocked dragon's lock is gone
      // A press an interface element takes never reaches the field: Resume or Next over the
      // lock, or a panel; the field's own drag surface lets the tap through.
      {11, 0, kField.lock, Cover::Control, false},
      {11, 0, kField.lock, Cover::Panel, false},
      {11, 0, kField.lock, Cover::DragSurface, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cover));
    // The battle's camera, looking down the field from behind the house.
    auto& camera = engine.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.localPosition = {85, 45, 190};
    // The half turn about y makes the camera look towards smaller z. It stands at z 190 and the
    // dragon's places have z of at most 140, so they lie ahead of it.
    camera.localRotation = rt::Quat::Euler(25, 180, 0);
    const auto& cam = camera.AddComponent<rt::Camera>();
    prefs.SetInt("DragonP", c.unlocked);
    auto parts = Build(c.level, Shipped());  // its zone must not stand in front of the lock
    if (c.cover != Cover::None) {
      // A full-screen image on the HUD. Left alone it is the Panel case; a button or the drag
      // handler on top of it makes the other two.
      auto& cover = engine.CreateObject("Cover", hud);
      cover.AddComponent<rt::RectTransform>().Stretch();
      cover.AddComponent<rt::Image>();
      if (c.cover == Cover::Control) cover.AddComponent<rt::Button>();
      if (c.cover == Cover::DragSurface) cover.AddComponent<DragSurface>();
    }
    RunFor(0.1);
    const rt::Vec3 p = cam.WorldToScreenPoint(c.tapped);
    engine.Post({rt::InputEvent::Kind::PointerDown, {p.x, p.y}});
    // Press and release are both queued before a single frame runs, at the same point, and must
    // still count as one tap.
    engine.Post({rt::InputEvent::Kind::PointerUp, {p.x, p.y}});
    Frames(1);
    EXPECT_EQ(parts.unlock.DrgnUnlkPnl->activeSelf(), c.opens) << c.level << " " << c.unlocked;
    Clear();
  }
}

TEST_F(DragonTest, StatsComeFromTheStoreAndUpgradesStoreTheEffectiveValues) {
  auto parts = Build();
  Frames(1);
  EXPECT_EQ(parts.dragon.upgradedDamage, 20) << "first run: the authored damage";
  EXPECT_FLOAT_EQ(parts.dragon.upgradedAttackSpeed, 1);
  Dragon::UpgradeDamage();
  Dragon::UpgradeAttackSpeed();
  // One upgrade adds 6 damage and takes 0.2 s off the interval: 20 becomes 26 and 1 becomes 0.8.
  // The effective values and the levels are kept under separate keys.
  EXPECT_EQ(prefs.GetInt("Dragon_Damage"), 26);
  EXPECT_FLOAT_EQ(prefs.GetFloat("Dragon_AttackSpeed"), 0.8f);
  EXPECT_EQ(Dragon::GetDamageUpgradeLevel(), 1);
  EXPECT_EQ(Dragon::GetAttackSpeedUpgradeLevel(), 1);
  EXPECT_EQ(parts.dragon.damageUpgrade, 1);

  // Without an active dragon only the level keys move.
  parts.dragon.gameObject().SetActive(false);
  Dragon::UpgradeDamage();
  Dragon::UpgradeAttackSpeed();
  EXPECT_EQ(Dragon::GetDamageUpgradeLevel(), 2);
  EXPECT_EQ(Dragon::GetAttackSpeedUpgradeLevel(), 2);
  EXPECT_EQ(prefs.GetInt("Dragon_Damage"), 26);
  EXPECT_FLOAT_EQ(prefs.GetFloat("Dragon_AttackSpeed"), 0.8f);

  // The next battle's dragon starts from the stored values.
  auto& next = engine.CreateObject("NextDragon").AddComponent<Dragon>();
  // The authored numbers are set again, so reading 26 and 0.8 below shows that stored values win
  // over them.
  next.damage = 20;
  next.attackSpeed = 1;
  Frames(1);
  EXPECT_EQ(next.upgradedDamage, 26);
  EXPECT_FLOAT_EQ(next.upgradedAttackSpeed, 0.8f);
}

// With a dragon in the battle and without one: what each upgrade raised is on the disk as soon
// as it returns.
TEST(DragonStore, EachUpgradeIsOnTheDiskAtOnce) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  rt::PrefStore store(file);
  rt::Engine engine(store);
  const struct {
    bool dragon;
    void (*upgrade)();
    const char* key;
    float value;
  } steps[] = {
      {false, &Dragon::UpgradeDamage, "Dragon_damageLevel", 1},
      {false, &Dragon::UpgradeAttackSpeed, "Dragon_attackSpeedLevel", 1},
      {true, &Dragon::UpgradeDamage, "Dragon_damageLevel", 2},
      {true, &Dragon::UpgradeDamage, "Dragon_Damage", 32},
      {true, &Dragon::UpgradeAttackSpeed, "Dragon_attackSpeedLevel", 2},
      {true, &Dragon::UpgradeAttackSpeed, "Dragon_AttackSpeed", 0.6f},
  };
  for (const auto& step : steps) {
    if (step.dragon && !engine.FindObjectOfType<Dragon>()) {
      auto& dragon = engine.CreateObject("Dragon").AddComponent<Dragon>();
      dragon.damage = 20;
      dragon.attackSpeed = 1;
      engine.Step(1.0 / 60);
    }
    step.upgrade();
    const rt::PrefStore onDisk(file);
    const bool isFloat = std::string(step.key) == "Dragon_AttackSpeed";
    const float got =
        isFloat ? onDisk.GetFloat(step.key) : static_cast<float>(onDisk.GetInt(step.key));
    EXPECT_NEAR(got, step.value, 1e-4f)
        << step.key << (step.dragon ? " with" : " without") << " a dragon";
  }
}

TEST_F(DragonTest, FireControlIsUsableOnlyWhenIdleAndCooledDown) {
  prefs.SetInt("DragonP", 1);
  auto parts = Build();
  const auto& fire = *engine.FindIncludingInactive("Shoot")->GetComponent<rt::Button>();
  RunFor(1);
  const float fill = parts.dragon.fillImage->fillAmount;
  EXPECT_FALSE(fire.interactable) << "the first launch waits one full cooldown";
  parts.dragon.Shoot();  // pressing during the cooldown does nothing
  Click("Shoot");
  RunFor(1);
  EXPECT_FALSE(Dragon_Move::blTrip());
  EXPECT_GT(parts.dragon.fillImage->fillAmount, fill) << "the indicator keeps filling";

  RunFor(29);
  EXPECT_TRUE(fire.interactable);
  Click("Shoot");
  EXPECT_TRUE(Dragon_Move::blTrip());
  EXPECT_FALSE(parts.move.idle());
  EXPECT_NEAR(parts.dragon.dragonCD, 30, 0.1f) << "the cooldown restarts at the launch";
  EXPECT_FALSE(fire.interactable);
  RunFor(8.5);
  EXPECT_FALSE(Dragon_Move::blTrip()) << "two legs of 4 s";
  EXPECT_TRUE(parts.move.idle());
  EXPECT_FALSE(fire.interactable) << "still cooling down";
  RunFor(22);
  EXPECT_TRUE(fire.interactable);
}

TEST_F(DragonTest, FlightFollowsTheCurveOutAndBackWithItsTwoThresholds) {
  engine.SetMaximumDeltaTime(100);
  auto parts = Build();
  Frames(1);
  rt::SceneObject& body = parts.dragon.gameObject();
  const rt::Quat rest = body.rotation();
  rt::SceneObject* start = parts.move.t0.get();
  parts.dragon.dragonCD = 0;
  parts.dragon.Shoot();
  Frames(1, 0.01);  // the leg starts now
  const rt::Vec3 a = kField.t0, b = kField.t1, c = kField.t2;
  ExpectNear(body.position(), a, "launch");
  const struct {
    float progress;  // of the leg under way, after this step
    bool back;       // on the return leg after it
    rt::Vec3 at;
  } steps[] = {
      {0.5f, false, Curve(a, b, c, 0.5f)},
      {0.9985f, false, Curve(a, b, c, 0.9985f)},  // short of 0.999: still outbound
      {0.9992f, true, c},                         // turned; the return starts at the far end
      {0.5f, true, Curve(c, b, a, 0.5f)},
      {0.985f, true, Curve(c, b, a, 0.985f)},  // short of 0.99: still returning
  };
  double legStart = engine.time().time;
  bool wasBack = false;
  for (const auto& s : steps) {
    Frames(1, legStart + s.progress * 4 - engine.time().time);
    if (s.back && !wasBack) legStart = engine.time().time;  // turned in this frame
    wasBack = s.back;
    ExpectNear(body.position(), s.at, std::to_string(s.progress));
    EXPECT_EQ(parts.move.t0.get() != start, s.back) << "t0 and t2 swapped on the way back";
    EXPECT_NEAR(rt::Angle(body.rotation(), rest), s.back ? 180 : 0, 0.1f) << s.progress;
    EXPECT_TRUE(Dragon_Move::blTrip());
  }
  Frames(1, legStart + 0.9905f * 4 - engine.time().time);
  ExpectNear(body.position(), Curve(c, b, a, 0.9905f), "return done");
  EXPECT_FALSE(Dragon_Move::blTrip());
  EXPECT_TRUE(parts.move.idle());
  EXPECT_EQ(parts.move.t0.get(), start);
  EXPECT_NEAR(rt::Angle(body.rotation(), rest), 0, 1e-3f);
  EXPECT_EQ(Dragon_Move::flags().u, 0);
  EXPECT_EQ(Dragon_Move::flags().v, 0);
}

TEST_F(DragonTest, FiringLastsTheFlightAndAimsAtRandomEnemiesOfTheZone) {
  auto parts = Build();
  Frames(1);
  parts.dragon.dragonCD = 0;
  parts.dragon.Shoot();
  const double launch = engine.time().time;
  RunFor(2.5);
  EXPECT_TRUE(shots.empty()) << "an empty zone: the routine runs but fires nothing";
  EXPECT_TRUE(Dragon_Move::blTrip());

  // Enemies come into the zone during the flight; one of them is gone before the next shot.
  rt::SceneObject& far1 = StillEnemy({0, -1000, 0});
  rt::SceneObject& far2 = StillEnemy({20, -1000, 0});
  rt::SceneObject& gone = StillEnemy({40, -1000, 0});
  for (rt::SceneObject* o : {&far1, &far2, &gone})
    Dragon::emnies().emplace_back(*o);
  engine.Destroy(gone);
  Frames(1);
  Dragon::UpgradeAttackSpeed();  // the interval read at the next wait
  Dragon::UpgradeDamage();       // and the damage at the next shot
  RunFor(10);
  EXPECT_FALSE(Dragon_Move::blTrip());
  ASSERT_GE(shots.size(), 3u);
  for (const Shot& s : shots) {
    EXPECT_EQ(s.damage, 26) << "the upgraded damage, 20 + 6";
    EXPECT_TRUE(s.target == &far1 || s.target == &far2) << "the enemy itself, never a gone one";
    EXPECT_LT(s.time, launch + 8 + 0.02) << "none after the two legs of 4 s";
  }
  EXPECT_EQ(Dragon::emnies().size(), 2u) << "the destroyed entry was pruned";
  for (size_t i = 1; i < shots.size(); ++i)
    EXPECT_NEAR(shots[i].time - shots[i - 1].time, 0.8, 0.02) << i;
  EXPECT_EQ(engine.FindIncludingInactive("DragonMuzzle"), nullptr) << "muzzles go after 1 s";
  const size_t fired = shots.size();
  RunFor(5);
  EXPECT_EQ(shots.size(), fired) << "the routine ended after the flight";
}

TEST_F(DragonTest, FiringRoutineEndsWithItsOwner) {
  auto parts = Build();
  Frames(1);
  Dragon::emnies().emplace_back(StillEnemy({0, -1000, 0}));
  parts.dragon.dragonCD = 0;
  parts.dragon.Shoot();
  RunFor(1.5);
  const size_t fired = shots.size();
  EXPECT_GE(fired, 1u);
  engine.Destroy(parts.dragon);
  RunFor(3);
  EXPECT_TRUE(Dragon_Move::blTrip());
  EXPECT_EQ(shots.size(), fired);
}

TEST_F(DragonTest, ZoneListsEachEnemyOnceAndOnlyEnemies) {
  vd::DragonContent c = Stats();
  c.zoneCenter = {0, -10, 10};  // below and ahead: the dragon faces -z
  auto parts = Build(11, c);
  Frames(1);
  const rt::Vec3 inZone = kField.t0 + rt::Vec3{0, -10, -10};
  rt::SceneObject& wolf = StillEnemy(inZone);
  auto& worker = engine.CreateObject("Worker");
  worker.localPosition = inZone;
  worker.AddComponent<rt::SphereCollider>();
  Frames(2);
  ASSERT_EQ(Dragon::emnies().size(), 1u);
  EXPECT_EQ(Dragon::emnies()[0].get(), &wolf);
  parts.dragon.OnTriggerEnter(*wolf.GetComponent<rt::Collider>());  // entering twice
  EXPECT_EQ(Dragon::emnies().size(), 1u);

  wolf.localPosition = {0, 0, 0};
  Frames(1);
  EXPECT_TRUE(Dragon::emnies().empty()) << "left the zone";
}

// ---- Content ----

nlohmann::json ShippedDragonJson() {
  std::string error;
  auto doc = vd::JsonReader::LoadFile(vd::DefaultContentDir() / "dragon.json", error);
  EXPECT_TRUE(doc) << error;
  return doc ? *doc : nlohmann::json::object();
}

TEST(DragonContent, ShippedFileLoads) {
  const auto loaded = vd::LoadDragonContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::DragonContent& c = *loaded.content;
  // The shipped numbers keep the rule the loader enforces: the cooldown outlasts both legs and one
  // fire interval.
  EXPECT_GT(c.dragonCD, 2 * c.duration + c.attackSpeed);
}

// The layout's ends are taken as they are.
TEST(DragonContent, TheHudsLayoutIsReadToItsEnds) {
  for (const float width : {1.0f, 1920.0f}) {
    nlohmann::json doc = ShippedDragonJson();
    doc["hud"]["unlock"]["width"] = width;
    doc["hud"]["unlock"]["x"] = -1920;
    vd::DragonContent out;
    EXPECT_EQ(vd::ParseDragonContent(doc.dump(), "content/dragon.json", out), "") << width;
    EXPECT_EQ(out.hud.unlock.size.x, width);
    EXPECT_EQ(out.hud.unlock.position.x, -1920);
    EXPECT_EQ(out.hud.unlock.anchor, (rt::Vec2{0, 1}));  // bottom-left
  }
  const auto shipped = vd::LoadDragonContent(vd::DefaultContentDir());
  ASSERT_TRUE(shipped.content) << shipped.error;
  EXPECT_EQ(shipped.content->hud.messageFontSize, 44);
  EXPECT_EQ(shipped.content->hud.fireSecondsText, "{seconds} s");
}

TEST(DragonContent, BadValuesAreNamedWithFileKeyAndProblem) {
  const struct {
    const char* pointer;
    nlohmann::json value;  // null: the key is taken out
    const char* error;
  } cases[] = {
      {"/dragon/dragonCD", 13.2,
       "dragon.json: dragon.dragonCD: expected more than the two legs and one fire interval "
       "(2 x 6 + 1.2 = 13.2 s), got 13.2"},
      {"/dragon/attackSpeed", 0.8, "dragon.json: dragon.attackSpeed: expected more than 0.8 s"},
      {"/unlock/costDragon", -5,
       "dragon.json: unlock.costDragon: expected a whole number from 0 to 1000000, got the "
       "number -5"},
      {"/projectile/hitEffect", "", "dragon.json: projectile.hitEffect: expected a name"},
      {"/dragon/zoneRadus", 3, "dragon.json: dragon.zoneRadus: unknown key"},
      {"/muzzle", nullptr, "dragon.json: muzzle: missing"},
      // The HUD's layout: every piece is required, on the reference canvas.
      {"/hud/fire/width", 0, "dragon.json: hud.fire.width: expected a number from 1 to 1920"},
      {"/hud/offer/y", -1921, "dragon.json: hud.offer.y: expected a number from -1920 to 1920"},
      {"/hud/message/fontSize", 7,
       "dragon.json: hud.message.fontSize: expected a number from 8 to 200"},
      {"/hud/offer/anchor", "middle", "dragon.json: hud.offer.anchor: expected one of top-left"},
      {"/hud/panel", nullptr, "dragon.json: hud.panel: missing"},
      {"/hud/fire/fontSize", 40, "dragon.json: hud.fire.fontSize: unknown key"},
      // The seconds of the fire's wait: where they go in the text, the text itself.
      {"/hud/fireSeconds/text", "s left",
       "dragon.json: hud.fireSeconds.text: must hold \"{seconds}\""},
      {"/hud/fireSeconds/text", nullptr, "dragon.json: hud.fireSeconds.text: missing"},
      {"/hud/fireCaption/fontSize", 201,
       "dragon.json: hud.fireCaption.fontSize: expected a number from 8 to 200"},
  };
  for (const auto& c : cases) {
    nlohmann::json doc = ShippedDragonJson();
    doc["dragon"]["dragonCD"] = 45;
    doc["dragon"]["duration"] = 6;
    doc["dragon"]["attackSpeed"] = 1.2;
    const nlohmann::json::json_pointer at(c.pointer);
    if (c.value.is_null())
      doc[at.parent_pointer()].erase(at.back());
    else
      doc[at] = c.value;
    vd::DragonContent out;
    const std::string error = vd::ParseDragonContent(doc.dump(), "content/dragon.json", out);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.pointer << ": " << error;
  }
}

}  // namespace
