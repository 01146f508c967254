// Soldiers: the start formula against the in-battle upgrades, the attack rhythm, target
// acquisition, death, and the authored soldier kinds.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/Soldier.h"
#include "battle/Tower.h"
#include "config/Content.h"
#include "config/JsonReader.h"
#include "config/SoldierContent.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using vd::Soldier;

// walk, idle, a short shooting clip that fires at its start, and dead.
std::shared_ptr<const rt::AnimatorController> TestAnimator() {
  using C = rt::AnimatorController;
  // The dead transition names no source state, so it applies from walk as well: the death test
  // relies on this with a soldier that was never activated. Shoot has no transition to itself, so
  // a new shot has to start from idle or walk. The clip lasts 0.1 s, well under the shortest
  // attack interval used here, 2/3 s, so the soldier is back in idle in time for the next trigger.
  auto c = std::make_shared<C>();
  c->states = {{"walk", 1, true, {}},
               {"idle", 1, true, {}},
               {"shoot", 0.1f, false, {{0, "Shoot"}}},
               {"dead", 1, false, {}}};
  c->transitions = {{"", "dead", {{"dead", C::Condition::Kind::Trigger}}, -1},
                    {"walk", "idle", {{"idle", C::Condition::Kind::Trigger}}, -1},
                    {"walk", "shoot", {{"shoot", C::Condition::Kind::Trigger}}, -1},
                    {"idle", "shoot", {{"shoot", C::Condition::Kind::Trigger}}, -1},
                    {"shoot", "idle", {}, 1}};
  c->defaultState = "walk";  // the template's own state until activation
  return c;
}

// Records what a soldier sends out, so that tests read sounds, bullets and shot times instead of
// looking inside the attack code. The engine and the preference store come from the base fixture.
// A test makes a soldier, adjusts its base values, runs one frame so that it starts, and only then
// activates, upgrades or hits it.
class SoldierTest : public vdtest::EngineTest {
 protected:
  SoldierTest() { engine.SetAudio(&audio); }

  // A soldier whose four base stats are all `base`; it starts on the next frame.
  Soldier& MakeSoldier(const std::string& kind, int base, rt::Vec3 at = {}) {
    auto& o = engine.CreateObject(kind);
    o.localPosition = at;
    o.AddComponent<rt::AudioSource>();
    o.AddComponent<rt::Animator>().controller = TestAnimator();
    // Start runs on the next frame, so a caller may still change base values such as attackRange
    // or attackSpeed after this returns. Changes made after that frame come too late for the
    // upgraded values.
    auto& s = o.AddComponent<Soldier>();
    s.name = kind;
    s.damage = s.attackSpeed = s.attackRange = s.health = base;
    s.chest = engine.CreateObject("Chest", &o);
    s.bulletSpawner = engine.CreateObject("BulletSpawner", &o);
    // Runs once for each bullet the soldier makes. The bullet is only added and remembered here;
    // its damage and target are read later through the stored Ref, not at this moment.
    s.bullet = rt::Template("Shot", [this](rt::SceneObject& root) {
      shots.emplace_back(root.AddComponent<vd::Bullet>());
      shotTimes.push_back(engine.time().time);
    });
    // The fill image sits one level below the bar object, so tests reach the bar itself as the
    // parent of the image's object.
    auto& bar = engine.CreateObject("HealthBar", &o);
    s.healthImage = engine.CreateObject("Fill", &bar).AddComponent<rt::Image>();
    s.fireSound = "fire";
    s.deathSound = "death";
    return s;
  }

  // An enemy that stands still where it is put, in the battle's list.
  vd::Enemy& MakeEnemy(rt::Vec3 at) {
    auto& o = engine.CreateObject("Enemy");
    o.tag = "Enemy";
    o.localPosition = at;
    auto& e = o.AddComponent<vd::Enemy>();
    e.SetEnabled(false);  // no walking: these tests place the enemies themselves
    e.chest = engine.CreateObject("EnemyChest", &o);
    // The search for a target reads this shared list, so an enemy that is not added here is never
    // found. Appending also keeps creation order, which decides ties.
    vd::EnemySpawner::enemies().emplace_back(e);
    return e;
  }

  int Played(const std::string& clip) const {
    return static_cast<int>(std::count(audio.played.begin(), audio.played.end(), clip));
  }

  rt::AudioRecorder audio;
  std::vector<rt::Ref<vd::Bullet>> shots;
  // Engine time of each shot, pushed together with the entry in shots. The two only line up by
  // index until a test clears one of them, as the attack speed test does.
  std::vector<double> shotTimes;
};

// The expected values fit base + base * level / (level + 1), cut to a whole number. Base 7 at
// level 2 gives 7 + 4.67 = 11.67, so 11; base 100 at level 4 gives 100 + 80 = 180. Base 7 shows
// the cut best, since levels 3 and 4 both end at 12.
TEST_F(SoldierTest, StartStatsFollowTheSinglePrecisionFormula) {
  const struct {
    int base, level, expected;
  } cases[] = {{10, 0, 10},   {10, 1, 15},   {10, 2, 16},  {10, 3, 17}, {10, 4, 18},
               {7, 0, 7},     {7, 1, 10},    {7, 2, 11},   {7, 3, 12},  {7, 4, 12},
               {100, 2, 166}, {100, 3, 175}, {100, 4, 180}};
  for (const auto& c : cases) {
    // Levels are stored per kind and stat, and they stay in the store from one case to the next.
    // Level 0 is therefore written out too: without it the case {7, 0} would still see level 4
    // from the case before. The write has to come before the soldier's first frame, which is when
    // the levels are read.
    for (const char* stat :
         {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel", "_healthLevel"})
      prefs.SetInt(std::string("Archer") + stat, c.level);
    Soldier& s = MakeSoldier("Archer", c.base);
    Frames(1);
    const int got[] = {s.upgradedDamage, s.upgradedAttackSpeed, s.upgradedAttackRange,
                       s.upgradedHealth};
    for (int value : got)
      EXPECT_EQ(value, c.expected) << "base " << c.base << " level " << c.level;
    EXPECT_EQ(s.healthUpgrade, c.level);
    // startHealth is the full value the health bar is measured against, so it has to include the
    // upgrade and not just the base health.
    EXPECT_EQ(s.startHealth, static_cast<float>(c.expected));
  }
}

// The in-battle steps for base 10 are 5, 3, 2 and 2, which match 10 / (level + 1) cut to a whole
// number. Because they add up, the fielded rifleman reaches 22 at level 4, while one that starts
// at level 4 gets 10 + 8 = 18. Both results are intended here, so a change that makes them equal
// fails the test.
TEST_F(SoldierTest, InBattleUpgradesStepTheirKindOnlyAndOutgrowTheStartFormula) {
  // Each row holds the static upgrade, the static level getter and a pointer to the member they
  // affect, so that one loop body covers all four stats.
  const struct {
    void (*upgrade)(const std::string&);
    int (*level)(const std::string&);
    int Soldier::*effective;
  } stats[] = {
      {&Soldier::UpgradeDamage, &Soldier::GetDamageUpgradeLevel, &Soldier::upgradedDamage},
      {&Soldier::UpgradeAttackSpeed, &Soldier::GetAttackSpeedUpgradeLevel,
       &Soldier::upgradedAttackSpeed},
      {&Soldier::UpgradeAttackRange, &Soldier::GetAttackRangeUpgradeLevel,
       &Soldier::upgradedAttackRange},
      {&Soldier::UpgradeHealth, &Soldier::GetHealthUpgradeLevel, &Soldier::upgradedHealth}};
  for (const auto& stat : stats) {
    // Stored levels outlive the soldiers that used them, so each row begins with an empty store
    // and both kinds at level 0.
    prefs.DeleteAll();
    Soldier& rifleman = MakeSoldier(Soldier::Rifleman, 10);
    Soldier& archer = MakeSoldier(Soldier::Archer, 10);
    // Both soldiers must have started before the first upgrade, since the sequence is expected to
    // begin at the plain base value of 10.
    Frames(1);
    std::vector<int> seen{rifleman.*stat.effective};
    for (int i = 0; i < 4; ++i) {
      stat.upgrade(Soldier::Rifleman);
      seen.push_back(rifleman.*stat.effective);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 15, 18, 20, 22}));
    EXPECT_EQ(archer.*stat.effective, 10) << "another kind is untouched";
    EXPECT_EQ(stat.level(Soldier::Rifleman), 4);
    EXPECT_EQ(stat.level(Soldier::Archer), 0);
    // This matters most in the health row: current health climbs to 22 while the value the bar is
    // measured against stays at the 10 set on start.
    EXPECT_EQ(rifleman.startHealth, 10) << "the bar's full value stays";
    Soldier& next = MakeSoldier(Soldier::Rifleman, 10);
    Frames(1);
    EXPECT_EQ(next.*stat.effective, 18) << "the next soldier starts from the formula";
  }
}

// Uses its own engine on a real file instead of the fixture. The static upgrade call takes no
// engine, so it has to reach the one built just before it. A second store then opens the same file
// while the first is still open, so it can only see what has already been written out. The
// directory is declared first and so is destroyed last, after both stores are gone.
TEST(SoldierUpgrade, TheRaisedLevelIsOnDiskAtOnce) {
  vdtest::TempDir dir;
  rt::PrefStore store(dir.path() / "prefs.sqlite3");
  rt::Engine engine(store);
  Soldier::UpgradeDamage(Soldier::Rifleman);
  rt::PrefStore onDisk(dir.path() / "prefs.sqlite3");
  EXPECT_EQ(onDisk.GetInt("Rifleman_damageLevel"), 1);
}

TEST_F(SoldierTest, AttacksComeEveryFourOverSpeedAndTwiceAsOftenAfterASpeedUpgrade) {
  Soldier& s = MakeSoldier(Soldier::Archer, 2);
  // With every base stat at 2 the enemy 20 units away would be out of reach, so the range is
  // raised before the soldier starts.
  s.attackRange = 50;
  const vd::Enemy& enemy = MakeEnemy({0, 0, 20});
  Frames(1);
  s.Activate();
  const double activated = engine.time().time;
  // At speed 2 the interval is 4 / 2 = 2 s. Half a second past the fifth shot leaves room for
  // frame rounding but not for a sixth.
  RunFor(10.5);
  ASSERT_EQ(shotTimes.size(), 5u) << "at 2, 4, 6, 8 and 10 s";
  for (size_t i = 0; i < shotTimes.size(); ++i)
    EXPECT_NEAR(shotTimes[i] - activated, 2.0 * static_cast<double>(i + 1), 3.0 / 60) << i;
  EXPECT_EQ(shots.back()->damage, 2);
  EXPECT_EQ(shots.back()->target, enemy.chest);
  EXPECT_EQ(Played("fire"), 5);

  // Speed goes from 2 to 3, and from now on the interval is 2 / 3 s rather than 4 / 3 s. The 4.2 s
  // that follow hold six shots. If the old 2 s call kept running beside the new one, its shots
  // would be counted as well and the total would be too high.
  Soldier::UpgradeAttackSpeed(Soldier::Archer);
  EXPECT_EQ(s.upgradedAttackSpeed, 3);
  shotTimes.clear();
  RunFor(4.2);
  ASSERT_EQ(shotTimes.size(), 6u) << "every 2/3 s, the 4/speed call replaced";
  // Starts at 1 because only the gaps are checked, not how long the first shot takes after the
  // upgrade.
  for (size_t i = 1; i < shotTimes.size(); ++i)
    EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 2.0 / 3, 2.0 / 60) << i;
}

// Activation shows the soldier at rest; the stored upgrades of its kind arm the fight: the
// rhythm, the reach of the search and the damage each projectile carries.
TEST_F(SoldierTest, ActivationRestsTheSoldierAndItsStoredUpgradesArmTheFight) {
  for (const char* stat : {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel"})
    prefs.SetInt(std::string(Soldier::Archer) + stat, 1);
  Soldier& s = MakeSoldier(Soldier::Archer, 10);
  s.attackSpeed = 2;                               // 3 at level 1: every 4/3 s
  s.attackRange = 20;                              // 30 at level 1
  const vd::Enemy& enemy = MakeEnemy({0, 0, 25});  // beyond the base range
  Frames(1);
  ASSERT_EQ(s.animator->currentState(), "walk");
  s.Activate();
  // The idle trigger set by Activate is taken up by the animator during a frame, so the state
  // cannot be checked before this one has run.
  Frames(1);
  EXPECT_EQ(s.animator->currentState(), "idle") << "activation fires idle";
  const double activated = engine.time().time;
  RunFor(4.2);
  ASSERT_EQ(shotTimes.size(), 3u) << "at 4/3, 8/3 and 4 s";
  // The time was noted one frame after activation, so the first shot gets a tolerance of three
  // frames. The gaps between shots do not depend on that offset and are held to one frame.
  EXPECT_NEAR(shotTimes[0] - activated, 4.0 / 3, 3.0 / 60);
  for (size_t i = 1; i < shotTimes.size(); ++i)
    EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 4.0 / 3, 1.0 / 60) << i;
  // The enemy stands at 25, outside the base range of 20 and inside the upgraded 30, so having it
  // as target proves that the search uses the upgraded range.
  EXPECT_EQ(s.target.get(), &enemy);
  EXPECT_EQ(shots.back()->damage, 15);
  EXPECT_EQ(shots.back()->target, enemy.chest);
}

// Each attack turns the soldier once by the fraction 50 x frame time toward the target, its
// heading turned by the look angle, and turns its health bar to the camera.
TEST_F(SoldierTest, EachAttackTurnsTowardTheTargetPlusTheLookAngleAndTheBarToTheCamera) {
  auto& camera = engine.CreateObject("Main Camera");
  camera.tag = "MainCamera";
  camera.AddComponent<rt::Camera>();
  camera.localPosition = {-30, 40, -50};
  // The target is 90 degrees to the right. At 0.01 s the fraction is 0.5, giving 45 degrees; at
  // 0.004 s it is 0.2, giving 18. At 0.05 s it would be 2.5 but counts as 1, so the soldier lands
  // exactly on 90 + 30 = 120 and does not overshoot. The last row likewise ends at 90 - 20 = 70.
  const struct {
    float lookAngle;
    double dt;
    float yaw;  // degrees from +z toward +x afterwards
  } cases[] = {{0, 0.01, 45}, {0, 0.004, 18}, {30, 0.05, 120}, {-20, 0.1, 70}};
  Soldier& s = MakeSoldier(Soldier::Archer, 10);
  MakeEnemy({5, 0, 0});  // square to the right, in range
  Frames(1);
  rt::SceneObject& bar = *s.healthImage->gameObject().parent();
  for (const auto& c : cases) {
    s.lookAngle = c.lookAngle;
    // The turn starts from the current heading, so both rotations are reset or each case would
    // continue from the one before.
    s.gameObject().SetRotation(rt::Quat::Identity());
    bar.SetRotation(rt::Quat::Identity());
    Frames(1, c.dt);
    // Called directly, as the soldier is never activated and has no attack rhythm of its own. The
    // frame before it sets the frame time that the turn fraction is computed from.
    s.Attack();
    const rt::Vec3 facing = s.gameObject().forward();
    const float yaw = c.yaw * rt::kDeg2Rad;
    EXPECT_NEAR(facing.x, std::sin(yaw), 1e-3f) << c.lookAngle << " after " << c.dt;
    EXPECT_NEAR(facing.z, std::cos(yaw), 1e-3f) << c.lookAngle << " after " << c.dt;
    const rt::Vec3 toCamera = (camera.position() - bar.position()).Normalized();
    EXPECT_NEAR(rt::Dot(bar.forward(), toCamera), 1, 1e-4f) << "the bar faces the camera";
  }
}

TEST_F(SoldierTest, NearestEnemyInRangeIsTakenAndAnEarlierTargetIsKept) {
  Soldier& s = MakeSoldier(Soldier::Archer, 10);
  // Set directly and without running a frame: the soldier's start would compute this value again
  // from the base range and the stored level.
  s.upgradedAttackRange = 10;
  // The search compares strictly in both places: an enemy at exactly 10 is outside a range of 10,
  // and a later enemy at an equal distance does not replace an earlier one. There is no tolerance
  // either, as 6.9985 beats 6.999. When nothing is in range, the target is left alone rather than
  // cleared.
  const struct {
    const char* name;
    std::vector<rt::Vec3> enemies;
    int earlier;   // index of the target before the search, -1 none
    int expected;  // index of the target after it, -1 none
  } cases[] = {
      {"a tie goes to the enemy that came first", {{0, 0, 6}, {6, 0, 0}}, -1, 0},
      {"strictly nearer replaces", {{0, 0, 8}, {0, 0, 3}}, -1, 1},
      {"a hair nearer replaces too", {{0, 0, 7}, {6.999f, 0, 0}, {0, 0, 6.9985f}}, -1, 2},
      {"exactly at range is not taken", {{10, 0, 0}}, -1, -1},
      {"out of range keeps the earlier target", {{0, 0, 50}, {0, 0, 30}}, 0, 0},
      {"an enemy in range replaces the earlier target", {{0, 0, 50}, {0, 0, 9}}, 0, 1},
      {"an empty list changes nothing", {}, -1, -1},
  };
  for (const auto& c : cases) {
    // Enemies of earlier cases still exist as objects, but only the list is searched, so emptying
    // it is enough to separate the cases.
    vd::EnemySpawner::enemies().clear();
    std::vector<vd::Enemy*> made;
    for (rt::Vec3 at : c.enemies)
      made.push_back(&MakeEnemy(at));
    s.target = c.earlier < 0 ? nullptr : made[c.earlier];
    s.FindNearestEnemy();
    EXPECT_EQ(s.target.get(), c.expected < 0 ? nullptr : made[c.expected]) << c.name;
  }
}

TEST_F(SoldierTest, DeathFreesTheSoldierInStepsAndIgnoresLaterHits) {
  Soldier& s = MakeSoldier(Soldier::Archer, 100);
  Frames(1);
  // These Refs turn empty when their object is destroyed. The plain reference s does not, so after
  // the soldier's component goes only the Refs may be asked.
  const rt::Ref<Soldier> soldier(s);
  const rt::Ref<rt::SceneObject> object(s.gameObject()), chest(s.chest),
      bar(s.healthImage->gameObject().parent());
  s.ApplyDamage(30);
  EXPECT_FLOAT_EQ(s.healthImage->fillAmount, 0.7f);
  // 70 health are left, so 80 damage brings it to -10. The stored health may go below zero, while
  // the fill shown is held at 0.
  s.ApplyDamage(80);
  EXPECT_EQ(s.upgradedHealth, -10);
  EXPECT_EQ(s.healthImage->fillAmount, 0) << "below 0 shows empty";
  s.ApplyDamage(5);
  EXPECT_EQ(s.upgradedHealth, -10) << "a dead soldier takes no more hits";
  EXPECT_EQ(Played("death"), 1);
  Frames(2);
  EXPECT_EQ(s.animator->currentState(), "dead");
  EXPECT_FALSE(chest) << "the chest goes at once";
  const struct {
    double until;
    bool bar, soldier, object;
  } steps[] = {{0.45, true, true, true},   {0.55, false, true, true},  {0.95, false, true, true},
               {1.05, false, false, true}, {4.95, false, false, true}, {5.05, false, false, false}};
  // Two frames have run since the killing hit, so this goes back to the moment of the hit itself.
  const double died = engine.time().time - 2.0 / 60;
  // The bar goes at 0.5 s, the soldier component at 1 s and the whole object at 5 s. Each is
  // checked 0.05 s before and after, and every run is measured from the time of death so that
  // rounding to frames does not add up.
  for (const auto& step : steps) {
    RunFor(died + step.until - engine.time().time);
    EXPECT_EQ(static_cast<bool>(bar), step.bar) << step.until;
    EXPECT_EQ(static_cast<bool>(soldier), step.soldier) << step.until;
    EXPECT_EQ(static_cast<bool>(object), step.object) << step.until;
  }
}

TEST(SoldierContent, ShippedKindsLoadInTheCycleOrderWithDistinctRoles) {
  const auto loaded = vd::LoadSoldierContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::SoldierContent& c = *loaded.content;
  // The order is part of the contract, because other code picks kinds by index: the purchase test
  // takes kinds[0] for the Archer.
  for (size_t i = 0; i < vd::kSoldierKinds.size(); ++i) {
    EXPECT_EQ(c.kinds[i].name, vd::kSoldierKinds[i]);
    ASSERT_TRUE(c.kinds[i].animator);
  }
  const auto& archer = c.Kind("Archer");
  const auto& rifleman = c.Kind("Rifleman");
  const auto& swordman = c.Kind("Swordman");
  const auto& spearman = c.Kind("Spearman");
  // These comparisons are strict, so when the shipped numbers are rebalanced, even a tie for a
  // role's leading stat fails.
  for (const auto* other : {&rifleman, &swordman, &spearman})
    EXPECT_GT(archer.attackRange, other->attackRange) << "the archer reaches furthest";
  for (const auto* other : {&archer, &swordman, &spearman})
    EXPECT_GT(rifleman.damage, other->damage) << "the rifleman hits hardest";
  for (const auto* other : {&archer, &rifleman, &spearman}) {
    EXPECT_GT(swordman.health, other->health) << "the swordman holds longest";
    EXPECT_GT(swordman.attackSpeed, other->attackSpeed) << "and strikes fastest";
  }
  for (const auto* other : {&archer, &rifleman, &swordman})
    EXPECT_LT(spearman.price, other->price) << "the spearman is the cheapest";
  EXPECT_GT(c.workerPrice, 0);
  EXPECT_EQ(c.priceStep, 5) << "a purchase raises its kind's price by 5";
}

TEST(SoldierContent, BrokenKindsAreNamed) {
  std::string good;
  std::string error;
  // The file is parsed and dumped again so that the edits below search one regular text, whatever
  // spacing the file itself uses.
  auto doc = vd::JsonReader::LoadFile(vd::DefaultContentDir() / "soldiers.json", error);
  ASSERT_TRUE(doc) << error;
  good = doc->dump();
  // The first kind's text with each `from` replaced by its `to`, once.
  auto broken = [&](std::vector<std::pair<std::string, std::string>> edits) {
    std::string text = good;
    for (const auto& [from, to] : edits) {
      // Finds the first match only, so an edit lands in the first kind unless its text occurs just
      // in a later one. A missing match is reported, since an edit that changes nothing would test
      // nothing. EXPECT is used because ASSERT cannot return from a lambda that yields a value.
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    vd::SoldierContent parsed;
    return vd::ParseSoldierContent(text, "s.json", parsed);
  };
  vd::SoldierContent out;
  // The unedited text has to parse without an error first; otherwise a failure below could come
  // from the shipped file rather than from the edit.
  EXPECT_EQ(vd::ParseSoldierContent(good, "s.json", out), "");
  // Each message gives the file name, the path to the value, and then what is wrong. Every edit
  // should break one rule only: the case without a dead state also renames the transition that
  // leads to it, so that no transition is left pointing at a missing state.
  const struct {
    std::string error, actual;
  } cases[] = {
      {"s.json: kinds[0].name: expected Archer, Rifleman, Swordman or Spearman, got \"Archers\"",
       broken({{R"("name":"Archer")", R"("name":"Archers")"}})},
      {"s.json: kinds[1].name: \"Archer\" is given twice",
       broken({{R"("name":"Rifleman")", R"("name":"Archer")"}})},
      {"s.json: kinds[0].stats.attackSpeed: expected a whole number from 1 to 1000, got the "
       "number 0",
       broken({{R"("attackSpeed":8)", R"("attackSpeed":0)"}})},
      {"s.json: kinds[0].animator.states: the state \"shoot\" has no event calling \"Shoot\"",
       broken({{R"("call":"Shoot")", R"("call":"Fire")"}})},
      {"s.json: kinds[0].animator.states: no state named \"dead\"",
       broken(
           {{R"("name":"dead")", R"("name":"fallen")"}, {R"("to":"dead")", R"("to":"fallen")"}})},
      {"s.json: kinds[0].body.chest: expected a position [x, y, z] of numbers from -10000 to "
       "10000, got an array",
       broken({{R"("chest":[0,1.4,0])", R"("chest":[0,1.4])"}})},
      {"s.json: kinds[0].sounds.boom: unknown key",
       broken({{R"("fire":)", R"("boom":1,"fire":)"}})},
      {"s.json: workerPrice: missing", broken({{R"("workerPrice")", R"("workerCost")"}})},
      // The step every purchase adds: 1 at least (the bought soldiers are counted by it).
      {"s.json: priceStep: expected a whole number from 1 to 1000000, got the number 0",
       broken({{R"("priceStep":5)", R"("priceStep":0)"}})},
      {"s.json: priceStep: expected a whole number from 1 to 1000000, got the number 1000001",
       broken({{R"("priceStep":5)", R"("priceStep":1000001)"}})},
      {"s.json: priceStep: missing", broken({{R"("priceStep")", R"("priceRise")"}})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.error);
  std::string threeKinds = good;
  // Cuts the text before its last kind and closes the list by hand. This depends on the dump
  // putting animator first in each kind and the two prices after the list. Both prices are valid,
  // so the number of kinds is the only thing left to complain about.
  const size_t last = threeKinds.rfind(R"(,{"animator")");
  ASSERT_NE(last, std::string::npos);
  threeKinds = threeKinds.substr(0, last) + R"(],"priceStep":5,"workerPrice":100})";
  EXPECT_EQ(vd::ParseSoldierContent(threeKinds, "s.json", out),
            "s.json: kinds: expected the four kinds Archer, Rifleman, Swordman and Spearman, got "
            "3 entries");
}

}  // namespace
