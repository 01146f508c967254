// The tower: its stats at creation against its in-battle upgrades, the target search, the
// reload, its death; the two projectile kinds; and the scene's wiring of the tower.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/Tower.h"
#include "config/Content.h"
#include "config/EnemyContent.h"
#include "scenes/EnemyTemplates.h"
#include "screens/UIManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using vd::Bullet;
using vd::Bullet_1;
using vd::Enemy;
using vd::Tower;

// Towers here are assembled by hand around a bolt that stands still, so a test can count shots and
// decide for itself when the tower searches or fires.
class TowerTest : public vdtest::EngineTest {
 protected:
  TowerTest() { engine.SetAudio(&audio); }

  // Health and damage share one base value while range and reload are set apart. The defaults give
  // damage 10, health 10, a 6 s reload and a range of 30. Stored upgrades are applied on top when
  // the tower starts, so a test must set its store keys before the first frame.
  Tower& MakeTower(int base = 10, int reload = 6, int range = 30) {
    auto& o = engine.CreateObject("Tower");
    o.AddComponent<rt::AudioSource>().clip = "tower_destroyed";
    auto& t = o.AddComponent<Tower>();
    // The chain also writes the range, which the next line replaces, so a test that wants range
    // equal to base has to pass it as the third argument.
    t.damage = t.attackRange = t.health = base;
    t.attackRange = range;
    t.attackSpeed = reload;
    t.bulletSpawner = engine.CreateObject("BulletSpawner", &o);
    // With speed 0 a bolt stays where it was fired and cannot reach an enemy placed further off,
    // so it can be counted until its lifetime ends.
    t.bullet = rt::Template("Bolt", [](rt::SceneObject& root) {
      root.AddComponent<rt::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      root.AddComponent<Bullet>().speed = 0;
    });
    return t;
  }

  // Enemies that have started (and so joined the list), then put where the test wants them.
  std::vector<Enemy*> MakeEnemies(const std::vector<rt::Vec3>& at) {
    std::vector<Enemy*> out;
    for (size_t i = 0; i < at.size(); ++i) {
      auto& o = engine.CreateObject("Wolf");
      o.tag = "Enemy";
      o.AddComponent<rt::SphereCollider>().radius = 1;
      auto& e = o.AddComponent<Enemy>();
      e.health = 100;
      // The chest is what a shot is aimed at, so an enemy needs one before the tower may fire at
      // it.
      e.chest = engine.CreateObject("Chest", &o);
      out.push_back(&e);
    }
    // The frame has to come before the placing: an enemy sets its own position on the lane when it
    // starts, which would overwrite the one the test asked for. It also takes one frame off the
    // reload of a tower that already exists.
    Frames(1);
    for (size_t i = 0; i < at.size(); ++i)
      out[i]->gameObject().SetPosition(at[i]);
    return out;
  }

  static std::vector<Bullet*> Shots(rt::Engine& e) { return e.FindObjectsOfType<Bullet>(); }

  // Collects the names of the clips played during the whole test, so a test that checks sounds row
  // by row has to clear it between rows.
  rt::AudioRecorder audio;
};

// The rows fit base + level * (base / (level + 1)) in integer division. Base 7 at level 2 gives 7
// + 2 * 2 = 11, but at level 3 it gives 7 + 3 * 1 = 10, so a higher level can be worth less.
TEST_F(TowerTest, CreationUsesTheClosedFormThatIsNotMonotonic) {
  const struct {
    int base, level, expected;
  } cases[] = {{10, 0, 10}, {10, 1, 15}, {10, 2, 16}, {10, 3, 16}, {10, 4, 18},
               {7, 0, 7},   {7, 1, 10},  {7, 2, 11},  {7, 3, 10},  {7, 4, 11}};
  for (const auto& c : cases) {
    // One level goes under all four keys before the tower is made, because the stats are worked
    // out from the store when it starts.
    for (const char* key : {"Tower_damageLevel", "Tower_healthLevel", "Tower_attackRangeLevel",
                            "Tower_attackSpeedLevel"})
      prefs.SetInt(key, c.level);
    Tower& t = MakeTower(c.base, 6, c.base);
    t.health = c.base;
    Frames(1);
    EXPECT_EQ(t.upgradedDamage, c.expected) << c.base << " at level " << c.level;
    EXPECT_EQ(t.upgradedHealth, c.expected);
    EXPECT_EQ(t.upgradedAttackRange, c.expected);
    EXPECT_EQ(t.upgradedAttackSpeed, 6 - c.level) << "a second less a level";
    // The tolerance leaves room for the frame that has already run off the full period.
    EXPECT_NEAR(t.delay, 6.0f - c.level, 0.02f) << "the first shot only after a period";
    EXPECT_EQ(t.damageUpgrade, c.level);
    EXPECT_EQ(t.healthUpgrade, c.level);
    EXPECT_EQ(t.attackRangeUpgrade, c.level);
    EXPECT_EQ(t.attackSpeedUpgrade, c.level);
    // The old tower must be gone before the next row builds its own, and the extra frame lets the
    // removal finish.
    engine.Destroy(t.gameObject());
    Frames(1);
  }
}

// Each step adds base / (level + 1), rounded down, to the value reached so far: 10 + 5 = 15, + 3 =
// 18, + 2 = 20, + 2 = 22. The sum differs from the creation formula, which gives 18 for the same
// base at level 4.
TEST_F(TowerTest, InBattleUpgradesAddIntegerSteps) {
  // The range is 10 as well, so that one list of expected values serves damage, health and range.
  Tower& t = MakeTower(10, 6, 10);
  Frames(1);
  // The upgrades and level getters are static and find the tower themselves, while the value is
  // read from this tower through a member pointer.
  const struct {
    void (*upgrade)();
    int (*level)();
    int Tower::*value;
  } stats[] = {{&Tower::UpgradeDamage, &Tower::GetDamageUpgradeLevel, &Tower::upgradedDamage},
               {&Tower::UpgradeHealth, &Tower::GetHealthUpgradeLevel, &Tower::upgradedHealth},
               {&Tower::UpgradeAttackRange, &Tower::GetAttackRangeUpgradeLevel,
                &Tower::upgradedAttackRange}};
  for (const auto& s : stats) {
    std::vector<int> reached;
    for (int i = 0; i < 4; ++i) {
      s.upgrade();
      reached.push_back(t.*s.value);
    }
    EXPECT_EQ(reached, (std::vector<int>{15, 18, 20, 22}));
    EXPECT_EQ(s.level(), 4);
  }

  // Two seconds bring the delay down to about 4, so a delay of exactly 5 afterwards can come only
  // from a restart with the new period, not from the old countdown.
  RunFor(2);
  Tower::UpgradeAttackSpeed();
  EXPECT_EQ(t.upgradedAttackSpeed, 5);
  EXPECT_EQ(t.delay, 5) << "the reload starts over";
  EXPECT_EQ(Tower::GetAttackSpeedUpgradeLevel(), 1);
}

// With no tower in the scene the static upgrades still have to count: the levels go to the store,
// and a tower made later picks them up.
TEST(TowerStore, UpgradesWithoutATowerOnlyRaiseTheFlushedLevel) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  rt::PrefStore store(file);
  rt::Engine engine(store);
  Tower::UpgradeDamage();
  Tower::UpgradeDamage();
  Tower::UpgradeAttackSpeed();
  {
    // A second store on the same file, opened while the first is still open, sees just what has
    // reached the disk, which shows that each upgrade is written at once and not when the store
    // closes.
    rt::PrefStore onDisk(file);
    EXPECT_EQ(onDisk.GetInt("Tower_damageLevel"), 2);
    EXPECT_EQ(onDisk.GetInt("Tower_attackSpeedLevel"), 1);
  }
  auto& t = engine.CreateObject("Tower").AddComponent<Tower>();
  t.damage = 10;
  t.attackSpeed = 6;
  engine.Step(1.0 / 60);
  // Two stored levels on base 10 give 10 + 2 * (10 / 3) = 16, by the creation formula and not by
  // the in-battle steps, which would reach 18.
  EXPECT_EQ(t.upgradedDamage, 16) << "the next tower starts from the stored levels";
  EXPECT_EQ(t.upgradedAttackSpeed, 5);
}

// The tower stands at the origin, so each enemy's distance can be read from its coordinates.
// Attack is called by name to run one search at a chosen moment.
TEST_F(TowerTest, SearchTakesTheNearestStrictlyInsideTheRangeAndKeepsAnOldTarget) {
  Tower& t = MakeTower(10, 6, 30);
  const struct {
    std::vector<rt::Vec3> enemies;
    int expected;  // index of the target, -1 for none
  } cases[] = {
      {{{0, 0, 20}, {0, 0, 12}, {12, 0, 0}}, 1},  // a tie keeps the earlier
      {{{0, 0, 30}}, -1},                         // exactly at the range: not taken
      {{{0, 0, 29.9f}, {0, 0, 40}}, 0},
      {{}, -1},
  };
  for (const auto& c : cases) {
    // A search that finds nobody leaves the old target in place, so the target is cleared here;
    // otherwise the rows expecting none could inherit one.
    t.target = nullptr;
    const std::vector<Enemy*> enemies = MakeEnemies(c.enemies);
    t.CallOperation("Attack");
    EXPECT_EQ(t.target.get(), c.expected < 0 ? nullptr : enemies[c.expected])
        << c.enemies.size() << " enemies";
    // Enemies left in the list would compete with those of the next row and spoil its expected
    // index.
    for (Enemy* e : enemies)
      engine.Destroy(e->gameObject());
    Frames(1);
  }

  // A target that walks out of range stays until another enemy comes in range.
  const std::vector<Enemy*> enemies = MakeEnemies({{0, 0, 10}, {0, 0, 50}});
  t.CallOperation("Attack");
  ASSERT_EQ(t.target.get(), enemies[0]);
  // Now both enemies, at 60 and 50, are beyond the range of 30, so the search has no candidate and
  // must leave the target alone.
  enemies[0]->gameObject().SetPosition({0, 0, 60});
  t.CallOperation("Attack");
  EXPECT_EQ(t.target.get(), enemies[0]);
  // At 25 the second enemy is the only one in range, and it replaces the kept target.
  enemies[1]->gameObject().SetPosition({0, 0, 25});
  t.CallOperation("Attack");
  EXPECT_EQ(t.target.get(), enemies[1]);
  // The target is a reference that turns empty once its object is removed, so the tower is not
  // left holding a dead enemy.
  engine.Destroy(enemies[1]->gameObject());
  Frames(1);
  EXPECT_FALSE(t.target) << "a removed enemy is no target";
}

// One shot cycle with a 4 s period: refused while reloading, then ready, fired without a target,
// refused again, and at last fired at an enemy.
TEST_F(TowerTest, ShotNeedsAReloadAndFliesWithoutTargetWhenNoEnemyIsNear) {
  Tower& t = MakeTower(10, 4, 30);
  auto& fill = engine.CreateObject("Reload").AddComponent<rt::Image>();
  t.fillImage = fill;
  Frames(1);
  t.Shoot();
  EXPECT_TRUE(Shots(engine).empty()) << "reloading";
  // The indicator shows the part of the period that has passed: 1 s of 4 s is 0.25, and the
  // tolerance covers the extra frame.
  RunFor(1);
  EXPECT_NEAR(fill.fillAmount, 0.25f, 0.01f);
  RunFor(3.1);
  EXPECT_LE(t.delay, 0);
  EXPECT_EQ(fill.fillAmount, 1);
  // Once the delay is at or below zero it stops counting, so waiting longer neither changes it nor
  // saves up a second shot.
  const float ready = t.delay;
  RunFor(1);
  EXPECT_EQ(t.delay, ready) << "stays ready until the next shot";

  t.Shoot();
  auto shots = Shots(engine);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FALSE(shots[0]->target) << "an empty enemy list still fires";
  EXPECT_EQ(shots[0]->damage, 10);
  EXPECT_EQ(t.delay, 4);
  // The first shot set the delay back to 4, so this call right after it must add no bolt.
  t.Shoot();
  EXPECT_EQ(Shots(engine).size(), 1u);

  const std::vector<Enemy*> enemies = MakeEnemies({{0, 0, 20}});
  // The wait covers both the 4 s reload and the first bolt's 4 s lifetime, so the one bolt found
  // afterwards is the new one.
  RunFor(4.1);
  t.Shoot();
  shots = Shots(engine);
  ASSERT_EQ(shots.size(), 1u) << "the first lived its 4 s";
  // The shot homes on the chest object, while the tower's own target is the enemy itself.
  EXPECT_EQ(shots[0]->target.get(), enemies[0]->chest.get());
}

// What the upgrade screen sold shows in the fight: the shot carries the upgraded damage, the
// search reaches the upgraded range and the reload lasts the upgraded period.
TEST_F(TowerTest, StoredUpgradesArmTheShotTheSearchAndTheReload) {
  prefs.SetInt("Tower_damageLevel", 1);       // 10 becomes 15
  prefs.SetInt("Tower_attackRangeLevel", 1);  // 20 becomes 30
  prefs.SetInt("Tower_attackSpeedLevel", 2);  // 6 s becomes 4 s
  // Range 20 at level 1 gives 20 + 1 * (20 / 2) = 30. The keys above are set first because the
  // tower reads them when it starts.
  Tower& t = MakeTower(10, 6, 20);
  auto& fill = engine.CreateObject("Reload").AddComponent<rt::Image>();
  t.fillImage = fill;
  // A distance of 25 lies between the base range of 20 and the upgraded 30, so the enemy can be
  // targeted only if the search uses the upgraded value.
  const std::vector<Enemy*> enemies = MakeEnemies({{0, 0, 25}});  // beyond the base range
  RunFor(2);
  EXPECT_NEAR(fill.fillAmount, 0.5f, 0.01f) << "half of the 4 s reload";
  RunFor(2.1);
  t.Shoot();
  const auto shots = Shots(engine);
  ASSERT_EQ(shots.size(), 1u) << "reloaded after 4 s";
  EXPECT_EQ(shots[0]->damage, 15);
  EXPECT_EQ(t.target.get(), enemies[0]);
  EXPECT_EQ(shots[0]->target.get(), enemies[0]->chest.get());
  EXPECT_EQ(t.delay, 4) << "the next reload";
}

// Aiming turns the tower by the fraction 50 x frame time toward the enemy, its heading turned
// by the look angle (a fraction above 1 counts as 1).
TEST_F(TowerTest, AimingTurnsByFiftyTimesTheFrameTimeToTheHeadingPlusTheLookAngle) {
  // The enemy is 90 degrees to the right. A frame of 0.01 s gives the fraction 0.5 and a turn of
  // 45, and 0.004 s gives 0.2 and 18. The last two rows pass 1 and so reach the full heading, 90 +
  // 30 = 120 and 90 - 20 = 70.
  const struct {
    float lookAngle;
    double dt;
    float yaw;  // degrees from +z toward +x afterwards
  } cases[] = {{0, 0.01, 45}, {0, 0.004, 18}, {30, 0.05, 120}, {-20, 0.1, 70}};
  Tower& t = MakeTower(10, 6, 30);
  const std::vector<Enemy*> enemies = MakeEnemies({{10, 0, 0}});  // square to the right
  for (const auto& c : cases) {
    t.lookAngle = c.lookAngle;
    // The turn is a fraction of the angle still left, so every row has to start from the same
    // facing.
    t.gameObject().SetRotation(rt::Quat::Identity());
    // This frame sets the frame time that the aim reads; the turn itself comes from the Attack
    // call after it.
    Frames(1, c.dt);
    t.CallOperation("Attack");
    const rt::Vec3 facing = t.gameObject().forward();
    const float yaw = c.yaw * rt::kDeg2Rad;
    EXPECT_NEAR(facing.x, std::sin(yaw), 1e-3f) << c.lookAngle << " after " << c.dt;
    EXPECT_NEAR(facing.z, std::cos(yaw), 1e-3f) << c.lookAngle << " after " << c.dt;
    EXPECT_NEAR(facing.y, 0, 1e-5f);
  }
}

// Four stored levels take the 4 s period down to 0, so the tower is ready again straight after
// each shot. No part of a zero period can be shown, and the indicator keeps the 0.3 it was given.
TEST_F(TowerTest, AReloadPeriodOfZeroFiresEveryShotAndLeavesTheIndicator) {
  prefs.SetInt("Tower_attackSpeedLevel", 4);
  Tower& t = MakeTower(10, 4, 30);
  auto& fill = engine.CreateObject("Reload").AddComponent<rt::Image>();
  fill.fillAmount = 0.3f;
  t.fillImage = fill;
  Frames(1);
  for (int i = 0; i < 3; ++i)
    t.Shoot();
  EXPECT_EQ(Shots(engine).size(), 3u);
  Frames(10);
  EXPECT_EQ(fill.fillAmount, 0.3f);
}

// Health starts at 10: a hit of 9 leaves 1, a hit of 10 reaches zero and kills, and a hit of 25
// leaves -15, which is not clamped.
TEST_F(TowerTest, DamageToExactlyZeroKillsAndTheDeadTowerIgnoresEverything) {
  const struct {
    int hit;
    bool dies;
  } cases[] = {{9, false}, {10, true}, {25, true}};
  for (const auto& c : cases) {
    audio.played.clear();
    Tower& t = MakeTower(10, 1, 30);
    Frames(1);
    // The tower must be reloaded before it is hit, or the dead tower's refusal to shoot would
    // prove nothing more than an unfinished reload.
    RunFor(1.1);  // reloaded
    // The behaviour and its object are followed by separate references because they disappear at
    // different times after death.
    rt::Ref<Tower> behaviour = t;
    rt::Ref<rt::SceneObject> body = t.gameObject();
    t.ApplyDamage(c.hit);
    // The second hit of 100 must change neither the health nor the sound list, so the death clip
    // is heard once. A surviving tower gets a harmless 0.
    t.ApplyDamage(c.dies ? 100 : 0);
    EXPECT_EQ(t.upgradedHealth, 10 - c.hit) << "a dead tower takes no more";
    EXPECT_EQ(audio.played,
              c.dies ? std::vector<std::string>{"tower_destroyed"} : std::vector<std::string>{});
    // The tower is still used directly here because its behaviour lasts 1 s after death; past the
    // next wait only the references may be asked.
    t.Shoot();
    EXPECT_EQ(Shots(engine).size(), c.dies ? 0u : 1u) << c.hit;
    RunFor(1.1);
    EXPECT_EQ(static_cast<bool>(behaviour), !c.dies) << "the behaviour goes after 1 s";
    // Together with the wait before it this makes 5.1 s, which also outlasts the survivor's 4 s
    // bolt, so no shot is left for the next row to count.
    RunFor(4);
    EXPECT_EQ(static_cast<bool>(body), !c.dies) << "the object after 5 s";
    if (body) engine.Destroy(*body);
    Frames(1);
  }
}

// A projectile of either kind parked on what it should or should not hit.
TEST_F(TowerTest, ProjectilesHitOnlyEnemiesAndOnlyOnce) {
  // TaggedWithoutEnemy has the tag but no Enemy component: the shot is used up without damage or
  // effect. OtherTag has the component under another tag, so it shows that the tag decides whether
  // anything is hit at all.
  enum class Other { Enemy, TaggedWithoutEnemy, OtherTag, TwoEnemies };
  const struct {
    bool dragon;
    Other other;
    int damageDone;
    bool destroyed;
    bool effect;
  } cases[] = {
      {false, Other::Enemy, 30, true, true},     {false, Other::TaggedWithoutEnemy, 0, true, false},
      {false, Other::OtherTag, 0, false, false}, {false, Other::TwoEnemies, 30, true, true},
      {true, Other::Enemy, 30, true, true},      {true, Other::TaggedWithoutEnemy, 0, true, false},
      {true, Other::OtherTag, 0, false, false},
  };
  for (const auto& c : cases) {
    std::vector<rt::SceneObject*> targets;
    const int count = c.other == Other::TwoEnemies ? 2 : 1;
    for (int i = 0; i < count; ++i) {
      auto& o = engine.CreateObject("Target");
      o.tag = c.other == Other::OtherTag ? "House" : "Enemy";
      o.AddComponent<rt::SphereCollider>().radius = 1;
      if (c.other != Other::TaggedWithoutEnemy) o.AddComponent<Enemy>().health = 100;
      targets.push_back(&o);
    }
    Frames(1);  // an enemy places itself on the lane when it starts; put it back
    // Two enemies stand at 0 and 0.6 with the shot halfway at 0.3. Their spheres of radius 1 both
    // overlap it, yet the damage must total 30 and not 60.
    for (int i = 0; i < count; ++i)
      targets[i]->SetPosition({0, 0, 0.6f * static_cast<float>(i)});
    auto& p = engine.CreateObject("Shot");
    p.localPosition = {0, 0, 0.3f};
    p.AddComponent<rt::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    // The effect needs no parts, only a name by which it can be found afterwards.
    const rt::Template hit("Hit", [](rt::SceneObject&) {});
    if (c.dragon) {
      auto& b = p.AddComponent<Bullet_1>();
      b.speed = 0;
      b.damage = 30;
      b.vfxHIT = hit;
      b.SetTarget(*targets[0]);  // it gives up at once without one
    } else {
      auto& b = p.AddComponent<Bullet>();
      b.speed = 0;
      b.damage = 30;
      b.vfxHit = hit;
    }
    rt::Ref<rt::SceneObject> shot = p;
    Frames(1);
    // Damage is summed over all the targets, so a second hit would show whichever enemy took it.
    int done = 0;
    for (rt::SceneObject* t : targets)
      if (Enemy* e = t->GetComponent<Enemy>()) done += 100 - e->health;
    EXPECT_EQ(done, c.damageDone) << c.dragon << " " << static_cast<int>(c.other);
    EXPECT_EQ(!shot, c.destroyed);
    rt::Ref<rt::SceneObject> effect = engine.Find("Hit");
    EXPECT_EQ(static_cast<bool>(effect), c.effect);
    // The wait outlasts the effect, which also keeps the next row's search by name from finding
    // this one.
    RunFor(0.25);
    EXPECT_FALSE(effect) << "the effect lasts 0.2 s";
    for (rt::SceneObject* t : targets)
      engine.Destroy(*t);
    if (shot) engine.Destroy(*shot);
    Frames(1);
  }
}

// Every projectile homes: each frame it turns by the fraction damping x frame time toward its
// target, in full 3D, and flies along its facing.
TEST_F(TowerTest, ProjectilesOfEveryKindTurnTowardTheirTargetByTheirDamping) {
  enum class Kind { Bullet, Bullet_1, EnemyBullet };
  // The targets to the side are 90 degrees away: 10 * 0.01 = 0.1 turns 9 degrees and 4 * 0.05 =
  // 0.2 turns 18. The raised target is 45 degrees up, and 10 * 0.2 = 2 counts as 1, so the whole
  // angle is turned.
  const struct {
    Kind kind;
    float damping;
    double dt;
    rt::Vec3 target;  // from the projectile, which faces +z
    float degrees;    // turned after one frame
  } cases[] = {
      {Kind::Bullet, 10, 0.01, {10, 0, 0}, 9},       {Kind::Bullet, 4, 0.05, {10, 0, 0}, 18},
      {Kind::Bullet_1, 10, 0.01, {10, 0, 0}, 9},     {Kind::Bullet_1, 4, 0.05, {10, 0, 0}, 18},
      {Kind::EnemyBullet, 10, 0.01, {10, 0, 0}, 9},  {Kind::EnemyBullet, 4, 0.05, {10, 0, 0}, 18},
      {Kind::Bullet, 10, 0.2, {0, 10, 10}, 45},      {Kind::Bullet_1, 10, 0.2, {0, 10, 10}, 45},
      {Kind::EnemyBullet, 10, 0.2, {0, 10, 10}, 45},  // a fraction above 1: it looks straight at it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto& target = engine.CreateObject("Target");
    target.localPosition = c.target;
    auto& shot = engine.CreateObject("Shot");
    if (c.kind == Kind::Bullet) {
      auto& b = shot.AddComponent<Bullet>();
      // Without speed the shot stays at the origin, so the angle to its target does not shift
      // during the frame.
      b.speed = 0;
      b.rotationDamping = c.damping;
      b.SetTarget(target);
    } else if (c.kind == Kind::Bullet_1) {
      auto& b = shot.AddComponent<Bullet_1>();
      b.speed = 0;
      b.rotationDamping = c.damping;
      b.SetTarget(target);
    } else {
      auto& b = shot.AddComponent<vd::EnemyBullet>();
      b.speed = 0;
      b.rotationDamping = c.damping;
      b.target = target;
    }
    Frames(1, c.dt);
    EXPECT_NEAR(rt::Angle(shot.rotation(), rt::Quat::Identity()), c.degrees, 0.05f) << c.damping;
    // The angle alone does not tell the direction of the turn; a forward y of 0.7071, the sine of
    // 45 degrees, shows that it is upward.
    if (c.target.y > 0) {
      EXPECT_NEAR(shot.forward().y, 0.7071f, 1e-3f) << "it climbs toward the target";
    }
    engine.Destroy(target);
    engine.Destroy(shot);
    Frames(1);
  }
}

// Three shots separate the two ways to end: a Bullet that loses its target, a Bullet_1 that loses
// its target, and a Bullet_1 that keeps its target and runs out its time.
TEST_F(TowerTest, ProjectileLifetimesAndALostTarget) {
  auto& target = engine.CreateObject("Target");
  target.localPosition = {0, 0, 50};
  auto& plain = engine.CreateObject("Bolt").AddComponent<Bullet>();
  plain.SetTarget(target);
  auto& fire = engine.CreateObject("Fire").AddComponent<Bullet_1>();
  fire.SetTarget(target);
  auto& lasting = engine.CreateObject("Fire").AddComponent<Bullet_1>();
  // This target is far away and is not destroyed, so the shot aimed at it ends by its lifetime.
  auto& far = engine.CreateObject("Far");
  far.localPosition = {0, 0, 500};
  lasting.SetTarget(far);
  // References are taken before anything is removed, since the plain C++ references must not be
  // used once their shots are gone.
  rt::Ref<rt::SceneObject> plainRef = plain.gameObject(), fireRef = fire.gameObject(),
                           lastingRef = lasting.gameObject();
  Frames(1);
  engine.Destroy(target);
  Frames(2);
  EXPECT_FALSE(fireRef) << "the dragon's fire gives up once its target is gone";
  EXPECT_TRUE(plainRef) << "a Bullet flies on straight";
  // The waits close in on each limit: about 3.95 s is still within the Bullet's 4 s, 4.15 s is
  // past it, and 5.15 s is past the 5 s of Bullet_1.
  RunFor(3.9);
  EXPECT_TRUE(plainRef);
  RunFor(0.2);
  EXPECT_FALSE(plainRef) << "a Bullet lives 4 s";
  EXPECT_TRUE(lastingRef);
  RunFor(1);
  EXPECT_FALSE(lastingRef) << "a Bullet_1 lives 5 s";
}

// The scene's wiring from content: aims every frame, fires when reloaded and an enemy is in
// range, and the bolt homes on the enemy.
TEST_F(TowerTest, BuiltTowerAimsAndFiresAtEnemiesInRange) {
  auto loaded = vd::LoadEnemyContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::TowerDef& def = loaded.content->tower;
  auto& fill = engine.CreateObject("TowerReload").AddComponent<rt::Image>();
  Tower& t = vd::BuildTower(engine, def, {100, 0, 138}, &fill);
  EXPECT_EQ(t.gameObject().name, "Tower");
  Frames(1);
  // Waiting beyond the reload makes the missing shot mean that no enemy was in range, not that the
  // tower was still loading.
  RunFor(def.attackSpeed + 0.5);
  EXPECT_TRUE(Shots(engine).empty()) << "no enemy in range: no shot";
  EXPECT_EQ(fill.fillAmount, 1);

  // The distance follows the configured range, so the test holds when the content changes the
  // range. The enemy stands on the -x side, which is why the facing is checked for a negative x.
  const float near = static_cast<float>(def.attackRange) - 5;
  const std::vector<Enemy*> enemies = MakeEnemies({{100 - near, 0, 138}});
  const int before = enemies[0]->health;
  RunFor(0.1);
  EXPECT_EQ(t.target.get(), enemies[0]);
  EXPECT_LT(t.delay, 0.1f + static_cast<float>(def.attackSpeed)) << "fired";
  // A ready tower has a delay at or below zero, so a positive one means that a shot has just
  // restarted the reload.
  EXPECT_GT(t.delay, 0);
  const rt::Vec3 facing = t.gameObject().forward();
  EXPECT_LT(facing.x, -0.9f) << "turned toward the enemy";
  RunFor(3);
  EXPECT_EQ(enemies[0]->health, before - def.damage) << "the bolt homed on the chest";
}

// A reloaded tower fires in the frame an enemy is nearer than its range, whichever of the list
// it is, and only then; an enemy at no number of a place hides none behind it.
TEST_F(TowerTest, BuiltTowerFiresExactlyWhenAnEnemyIsNearerThanItsRange) {
  auto loaded = vd::LoadEnemyContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::TowerDef& def = loaded.content->tower;
  const float range = static_cast<float>(def.attackRange);
  // Every ordering comparison with NaN is false, so such an enemy can neither be in range nor be
  // beaten as the nearest one. The rows place it first to show that it does not block those after
  // it.
  const float nowhere = std::nanf("");
  const rt::Vec3 here{100, 0, 138};
  const struct {
    std::vector<float> away;  // each enemy's distance along x, in the list's order
    bool fires;
  } cases[] = {{{}, false},
               {{range}, false},
               {{range + 10, range + 20}, false},
               {{range - 1}, true},
               {{range + 10, range - 1}, true},
               {{range - 1, range + 10}, true},
               {{nowhere}, false},
               {{nowhere, range - 1}, true},
               {{nowhere, range + 10}, false}};
  for (const auto& c : cases) {
    Tower& t = vd::BuildTower(engine, def, here, nullptr);
    std::vector<rt::Vec3> at;
    for (const float away : c.away)
      at.push_back(here - rt::Vec3{away, 0, 0});
    const std::vector<Enemy*> enemies = MakeEnemies(at);
    // This must follow MakeEnemies, whose frame starts the tower and sets the delay to a full
    // period; a zero written earlier would be lost.
    t.delay = 0;  // reloaded
    Frames(1);
    // Firing sets the delay to the period, while a tower that holds its fire stays at or below
    // zero, so the sign alone tells whether it shot.
    EXPECT_EQ(t.delay > 0, c.fires)
        << c.away.size() << " enemies, the first " << (c.away.empty() ? 0 : c.away[0]) << " away";
    engine.Destroy(t.gameObject());
    for (Enemy* e : enemies)
      engine.Destroy(e->gameObject());
    // Bolts outlive the tower that fired them, so they are removed too before the next row.
    for (Bullet* b : Shots(engine))
      engine.Destroy(b->gameObject());
    Frames(1);
  }
}

// Level 1 as shipped, defended by the tower alone: an enemy reaches the line.
TEST_F(TowerTest, TheTowerAloneLosesLevelOne) {
  auto content = vd::LoadContent(vd::DefaultContentDir());
  auto enemies = vd::LoadEnemyContent(vd::DefaultContentDir());
  ASSERT_TRUE(content.content) << content.error;
  ASSERT_TRUE(enemies.content) << enemies.error;
  const vd::FieldLayout& field = content.content->field;
  prefs.SetInt("tutorial", 4);

  auto& ui = engine.CreateObject("UIManager").AddComponent<vd::UIManager>();
  // The three panels are bare objects with just the play panel active, so a defeat or a victory
  // shows as a change of the active flag.
  for (auto panel : {&vd::UIManager::PlayUI, &vd::UIManager::DefeatUI, &vd::UIManager::VictoryUI}) {
    auto& o = engine.CreateObject("Panel");
    o.SetActive(panel == &vd::UIManager::PlayUI);
    ui.*panel = o;
  }
  ui.activeUI = ui.PlayUI;
  auto& house = engine.CreateObject("House");
  house.tag = "House";
  house.localPosition = field.house.position;
  vd::BuildDefeatLine(engine, field.defeatLine.position, field.defeatLine.size);
  vd::BuildTower(engine, enemies.content->tower, field.tower.position, nullptr);

  auto& spawnPoint = engine.CreateObject("EnemySpawner");
  spawnPoint.localPosition = field.spawner.position;
  auto& spawner = spawnPoint.AddComponent<vd::EnemySpawner>();
  vd::SetUpSpawner(spawner, vd::MakeEnemyTemplates(*enemies.content), *content.content->Level(1));

  // The battle runs until its clock is stopped, with a limit of 600 simulated seconds (36000
  // steps) so that a battle without an end fails the checks below and does not hang.
  for (int i = 0; i < 600 * 60 && engine.timeScale() > 0; ++i)
    engine.Step(1.0 / 60);
  EXPECT_TRUE(ui.DefeatUI->activeSelf());
  EXPECT_FALSE(ui.VictoryUI->activeSelf());
  // Enemies still left to kill confirm that the battle ended before the level was cleared.
  EXPECT_GT(vd::GameStats::Get().enemiesToKill, 0);
}

// A volley of shots of one class, made one after another, runs its updates together; each shot
// must still turn and fly as it would on its own, bit for bit. The shots beside them update
// one at a time (a class with its own Update), toward the same targets from the same places.
class ShotAlone : public vd::Bullet {
 public:
  // The step is the same as in the base; having an override of its own is what takes the class out
  // of the joint update.
  void Update() override { Projectile::Update(); }
};
class FireAlone : public vd::Bullet_1 {
 public:
  void Update() override { Projectile::Update(); }
};

TEST_F(TowerTest, AVolleyOfShotsFliesAsEachShotWouldAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ordinary flights are mixed with awkward ones: a target at the shot's own place, straight
  // above, behind or almost touching, one at NaN, no target, and a disabled shot in the middle of
  // the row that the joint update has to pass over.
  const struct {
    rt::Vec3 from, target;  // the target moves a little every frame
    bool hasTarget;
    bool enabled;
  } shots[] = {
      {{0, 1, 0}, {10, 1, 20}, true, true},    {{0, 1, 0}, {-10, 1, -20}, true, true},
      {{0, 1, 0}, {0, 1, 0}, true, true},      {{2, 0, 5}, {2, 30, 5}, true, true},
      {{1, 1, 1}, {1.5f, 0, 40}, true, true},  {{0, 0, 0}, {5, 5, 5}, false, true},
      {{3, 1, 2}, {8, 2, -4}, true, false},    {{0, 2, 0}, {nan, 0, 0}, true, true},
      {{-4, 1, 9}, {-4, 1, 10}, true, true},   {{6, 1, 6}, {-6, 1, -6}, true, true},
      {{0, 1, 30}, {0.01f, 1, 0}, true, true}, {{1, 1, 1}, {1, 1, 1.0001f}, true, true},
      {{9, 9, 9}, {-9, -9, -9}, true, true},   {{0, 1, 0}, {0, 1, 100}, true, true},
  };
  // Both twins share one target object, so they chase the same point even while it moves.
  struct Pair {
    rt::Ref<rt::SceneObject> target;
    rt::Ref<rt::SceneObject> together, alone;
  };
  for (bool fire : {false, true}) {
    SCOPED_TRACE(fire ? "Bullet_1" : "Bullet");
    std::vector<Pair> pairs;
    for (const auto& s : shots) {
      auto& target = engine.CreateObject("Target");
      target.localPosition = s.target;
      pairs.push_back({target, {}, {}});
    }
    // The volley first, all of one class in a row; then their twins, one at a time.
    for (int alone = 0; alone < 2; ++alone)
      for (size_t i = 0; i < std::size(shots); ++i) {
        auto& o = engine.CreateObject("Shot");
        o.localPosition = shots[i].from;
        vd::Projectile* p = nullptr;
        if (fire)
          p = alone ? static_cast<vd::Projectile*>(&o.AddComponent<FireAlone>())
                    : &o.AddComponent<Bullet_1>();
        else
          p = alone ? static_cast<vd::Projectile*>(&o.AddComponent<ShotAlone>())
                    : &o.AddComponent<Bullet>();
        // Speed and damping differ between neighbours, so values mixed up within the volley would
        // show. Shot 7 gets speed 10 and damping 2 + 2 * 3 = 8.
        p->speed = 3 + static_cast<float>(i);
        p->rotationDamping = 2 + static_cast<float>(i % 5) * 3;
        if (shots[i].hasTarget) p->SetTarget(*pairs[i].target);
        p->SetEnabled(shots[i].enabled);
        (alone ? pairs[i].alone : pairs[i].together) = o;
      }
    for (int frame = 0; frame < 40; ++frame) {
      Frames(1);
      for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        // A Bullet_1 ends when it has no target, so pairs may vanish, but both twins have to do so
        // in the same frame.
        ASSERT_EQ(static_cast<bool>(pairs[i].together), static_cast<bool>(pairs[i].alone));
        if (!pairs[i].together) continue;
        // Comparing bits lets NaN equal itself, which the row with the NaN target needs, and
        // allows no rounding difference between the two ways of updating.
        EXPECT_TRUE(rt::SameBits(pairs[i].together->rotation(), pairs[i].alone->rotation()));
        EXPECT_TRUE(rt::SameBits(pairs[i].together->position(), pairs[i].alone->position()));
        // Two twins that both stood still would also match, so enabled shots must be seen to leave
        // their start.
        if (shots[i].enabled) {
          EXPECT_FALSE(rt::SameBits(pairs[i].together->position(), shots[i].from)) << "it flies";
        }
        // The target moves after its pair is compared, so both twins meet the new place in the
        // same coming frame.
        if (rt::SceneObject* target = pairs[i].target.get())
          target->localPosition += rt::Vec3{0.1f, 0.05f, -0.2f};
      }
      // The second pair loses its target here, and the 19 frames that follow check that both ways
      // of updating treat the loss alike.
      if (frame == 20) engine.Destroy(*pairs[1].target);  // a target lost mid-flight
    }
    // The scene is emptied so that the run for the second class has no shots or targets of the
    // first in it; references already empty are skipped.
    for (Pair& p : pairs) {
      if (p.target) engine.Destroy(*p.target);
      if (p.together) engine.Destroy(*p.together);
      if (p.alone) engine.Destroy(*p.alone);
    }
    Frames(1);
  }
}

}  // namespace
